"""Store receipts and their payer ("/iap/buyIAP"): a receipt whose signed part names the payer (the
purchase's application user name) credits that player whoever sends it; a payer the post names
otherwise, or one the world does not hold, is refused; a receipt naming none credits the sender."""

import base64
import hashlib
import hmac
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_world_store import KEY, Server  # noqa: E402

PRODUCT = "com.kestrove.diamond60"


def receipt(transaction, payer=None):
    signed = {"product": PRODUCT, "transaction": transaction, "issued": 1}
    if payer is not None:
        signed["applicationUsername"] = payer
    body = base64.b64encode(json.dumps(signed).encode()).decode()
    return body + "." + hmac.new(KEY.encode(), body.encode(), hashlib.sha256).hexdigest()


class StorePayerTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.server = Server(os.path.join(self.dir.name, "world.db"))
        self.addCleanup(self.server.stop)

    def player(self, device):
        issued = self.server.post("/auth/getTokenByMobile", {"macaddr": device})
        return str(issued["uid"]), issued["token"]

    def diamonds(self, uid):
        return self.server.get("/__world?uid=" + uid).get("diamond", 100)

    def test_the_payer_the_receipt_names_is_credited_never_the_sender(self):
        payer, _ = self.player("payer-device")
        sender, token = self.player("sender-device")
        cases = [
            # (transaction, payer signed into the receipt, payer the post names, errcode, who is credited)
            ("t-named", payer, payer, 0, payer),
            ("t-named-only-signed", payer, None, 0, payer),
            ("t-other-named", payer, sender, 11001, None),
            ("t-unknown", "999999", "999999", 11001, None),
            ("t-not-text", 2521, None, 11001, None),
            ("t-unnamed", None, None, 0, sender),
        ]
        for transaction, signed, named, errcode, credited in cases:
            with self.subTest(transaction=transaction):
                before = {uid: self.diamonds(uid) for uid in (payer, sender)}
                form = {"receipt": receipt(transaction, signed), "token": token, "channel": "AppStore",
                        "version": "1.0.0", "productid": PRODUCT}
                if named is not None:
                    form["applicationUsername"] = named
                self.assertEqual(self.server.post("/iap/buyIAP", form)["errcode"], errcode)
                after = {uid: self.diamonds(uid) for uid in (payer, sender)}
                self.assertEqual(after, {uid: before[uid] + (60 if uid == credited else 0) for uid in before})
        self.assertEqual([(c["transaction"], c["uid"]) for c in self.server.get("/__iap")],
                         [("t-named", payer), ("t-named-only-signed", payer), ("t-unnamed", sender)])


if __name__ == "__main__":
    unittest.main()
