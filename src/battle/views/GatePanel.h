// The player panel of both gates ("myPanel", "oppoPanel"): name, title, head picture, VIP clip, score
// or level, gender pictures and ladder badge, from a player record of the server. Outside values are
// checked first: the head picture must be a content key, viplevel, titleid and ladderBadge are read as
// int() and kept to the frames the clips have; a bad value is skipped with a log line.
#pragma once

#include <memory>

class Player;
class SwfSprite;

void fillGatePanel(const std::shared_ptr<Player>& player, const std::shared_ptr<SwfSprite>& panel);
