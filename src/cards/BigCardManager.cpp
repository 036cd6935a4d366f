/*
 * Sorts the incoming value into a card, a reward text or neither, and lists the picture names that
 * the matching face needs. Drawing happens only in the preload callback, which holds its own
 * copies of the card, the text and the scales, so nothing of the caller's has to outlive the call.
 * The callback picks the face by whether the reward text is empty; a value that is neither leaves
 * the card null, and refreshing with that null gives the empty face.
 */
#include "cards/BigCardManager.h"

#include <optional>
#include <string>

#include "artlib/CToolStarlingImage.h"
#include "assets/VFlashImagePreload.h"
#include "cards/FlashCardView.h"
#include "data/Card.h"
#include "fl/Geom.h"
#include "gpu/Texture.h"
#include "kernel/CToolLog.h"
#include "rewards/FaceRules.h"
#include "ui/VFlashRootNode.h"

namespace {

constexpr const char* kWho = "BigCardManager";

// The card id when the value names one: a whole number, or a text that is not a reward text.
std::optional<long long> cardIdOf(const rt::Value& cardid) {
  // Any character besides digits and signs makes it a reward text: "coin:100" stops here at the
  // "c", while "1024" goes on to wholeNumber.
  if (cardid.isString() && cardid.asString().find_first_not_of("+-0123456789") != std::string::npos)
    return std::nullopt;
  return facerules::wholeNumber(cardid);
}

std::string packArt(const std::string& text) {
  // The search is limited to position 0, so it is a prefix test: "coin:100" matches and "xcoin"
  // does not. A text with neither prefix gets the last picture.
  if (text.rfind("coin", 0) == 0) return "card_big_jinbi.jpg";
  if (text.rfind("fragment", 0) == 0) return "card_big_fragment.jpg";
  return "card_big_jingzuan.jpg";
}

// The pictures of the card's face (only those whose names pass the checks).
rt::Value cardPictures(const Card& card) {
  rt::Value list = rt::Value::array();
  rt::Value pic = card.get("originpic");
  if (pic.isString() && facerules::acceptedPicture(pic.asString(), kWho, "the card art"))
    list.push(pic.asString());
  if (auto race = facerules::nameId(card, "groupid", kWho)) list.push("group_" + std::to_string(*race) + ".png");
  // A zero or absent second group stops before nameId, so it adds no picture.
  if (card.get("groupid2").truthy())
    if (auto race2 = facerules::nameId(card, "groupid2", kWho))
      list.push("group_" + std::to_string(*race2) + ".png");
  if (auto element = facerules::nameId(card, "elementalid", kWho))
    list.push("elemental_" + std::to_string(*element) + ".png");
  // One rarity gives two pictures: the first takes the number itself, the border takes what
  // borderRarity makes of it, so the two numbers need not be equal.
  if (auto rarity = facerules::nameId(card, "rarity", kWho)) {
    list.push("rarity_" + std::to_string(*rarity) + ".png");
    list.push("bigCardBorder_" + std::to_string(facerules::borderRarity(*rarity)) + ".png");
  }
  return list;
}

}  // namespace

void BigCardManager::drawBigCardToTexture(const rt::Value& cardid, Callback callback, double scale) {
  drawBigCardToTextureWithScale(cardid, std::move(callback), scale, scale);
}

void BigCardManager::drawBigCardToTextureWithScale(const rt::Value& cardid, Callback callback, double scaleX,
                                                   double scaleY) {
  std::shared_ptr<Card> card;
  std::string award;
  rt::Value list = rt::Value::array();
  if (auto id = cardIdOf(cardid)) {
    auto c = std::make_shared<Card>();
    if (c->initWithCardid(int32_t(*id))) {
      // Must come before cardPictures, which reads the card's fields, so that the preload list and
      // the face work from the same card state.
      facerules::applyPortrait(*c);
      card = c;
      list = cardPictures(*card);
    } else {
      CToolLog::o()->warn(std::string(kWho) + ": no card " + std::to_string(*id) + "; the empty face is drawn");
      list.push("bigCardBorder_1.png");
    }
  } else if (cardid.isString()) {
    award = cardid.asString();
    list = rt::Value::array({packArt(award), "bigCardBorder_x.png", "rarity_1.png"});
  } else {
    CToolLog::o()->warn(std::string(kWho) + ": " + cardid.toString() + " is neither a card id nor a reward text; "
                        "the empty face is drawn");
    list.push("bigCardBorder_1.png");
  }
  VFlashImagePreload::preloadList(list, [card, award, callback, scaleX, scaleY] {
    auto face = std::make_shared<FlashCardView>();
    auto root = VFlashRootNode::o();
    root->addChild(face);
    if (!award.empty())
      face->refreshWithAwardData(award);
    else
      face->refreshWithData(card);
    root->removeChild(face);
    fl::Matrix matrix = fl::Matrix::scaling(scaleX, scaleY);
    // The texture has to be made before dispose, because the face is what gets drawn.
    auto texture = CToolStarlingImage::drawFlashToTexture(*face, &matrix);
    face->dispose();
    if (callback) callback(texture);
  });
}
