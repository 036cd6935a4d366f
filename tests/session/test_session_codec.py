"""The test server's session codec against the shared fixtures (tests/fixtures/session/)."""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "testserver"))

import session_codec as sc  # noqa: E402

FIXTURES = os.path.join(ROOT, "tests", "fixtures", "session")
with open(os.path.join(FIXTURES, "protos.json"), encoding="utf-8") as f:
    PROTOS = json.load(f)
with open(os.path.join(FIXTURES, "cases.json"), encoding="utf-8") as f:
    CASES = json.load(f)
KINDS = {"request": sc.REQUEST, "notify": sc.NOTIFY, "response": sc.RESPONSE, "push": sc.PUSH}


def codec():
    return sc.Codec(PROTOS["dict"], PROTOS["protos"])


class BodyTest(unittest.TestCase):
    def test_every_body_both_ways(self):
        server = codec().server
        for case in CASES["bodies"]:
            with self.subTest(case["name"]):
                self.assertEqual(server.encode(case["route"], case["value"]).hex(), case["hex"])
                self.assertEqual(server.decode(case["route"], bytes.fromhex(case["hex"])),
                                 case.get("decoded", case["value"]))

    def test_values_outside_the_encodable_ranges_are_refused(self):
        server = codec().server
        for route, value in [("examples.single", {"id": -1}), ("examples.single", {"id": 2 ** 31}),
                             ("examples.signed", {"n": 2 ** 30}), ("examples.signed", {"n": -(2 ** 30) - 1})]:
            with self.subTest(value=value):
                with self.assertRaises(sc.CodecError):
                    server.encode(route, value)

    def test_bad_bodies_are_refused(self):
        server = codec().server
        for route, data in [("examples.single", "10"),           # unknown tag
                            ("examples.texts", "0a05616263"),    # length past the end
                            ("examples.list", "10ff01"),         # count past the end
                            ("examples.single", "08" + "ff" * 10 + "01"),  # varint over 10 bytes
                            ("examples.float", "0d0000")]:       # truncated float
            with self.subTest(data=data):
                with self.assertRaises(sc.CodecError):
                    server.decode(route, bytes.fromhex(data))


class MessageTest(unittest.TestCase):
    def test_every_message_both_ways(self):
        c = codec()
        for case in CASES["messages"]:
            with self.subTest(case["name"]):
                kind = KINDS[case["kind"]]
                if case["route"] is not None:
                    self.assertEqual(c.encode(kind, case["id"], case["route"], case["body"]).hex(), case["hex"])
                got = c.decode(bytes.fromhex(case["hex"]), lambda i: case["route"])
                self.assertEqual((got["type"], got["id"], got["route"], got["body"]),
                                 (kind, case["id"], case["route"], case["body"]))

    def test_a_response_to_no_pending_request_is_refused(self):
        with self.assertRaises(sc.CodecError):
            codec().decode(bytes.fromhex("0407089601"), lambda i: None)


class PackageTest(unittest.TestCase):
    def test_every_package_both_ways(self):
        for case in CASES["packages"]:
            with self.subTest(case["name"]):
                self.assertEqual(sc.pack(case["type"], bytes.fromhex(case["body"])).hex(), case["hex"])
                self.assertEqual(sc.PackageReader().feed(bytes.fromhex(case["hex"])),
                                 [(case["type"], bytes.fromhex(case["body"]))])

    def test_the_mixed_stream_split_anywhere_gives_the_same_packages(self):
        stream = bytes.fromhex(CASES["stream"]["hex"])
        whole = sc.PackageReader().feed(stream)
        self.assertEqual(len(whole), 7)
        for cut in range(len(stream) + 1):
            reader = sc.PackageReader()
            self.assertEqual(reader.feed(stream[:cut]) + reader.feed(stream[cut:]), whole)
        reader = sc.PackageReader()
        self.assertEqual([p for i in range(len(stream)) for p in reader.feed(stream[i:i + 1])], whole)


if __name__ == "__main__":
    unittest.main()
