#!/usr/bin/env python3
"""Writes the hall's sample symbol library content/swf/hall.json: the mode chooser "hall.chooseMode"
(close, free, the ladder and arena pictures with their buttons, two lock badges with "ladderLockText"),
the waiting dialog "hall.waitPair" (two frames of different colours, "cancelButton") and the free lobby
"hall.freeIntro" (close, start and deck buttons, rule, tip and count texts), the ladder lobby
"hall.ladderIntro" (every part, with the four-box score-reward bar) and the ranking "hall.laddertop" with its
row "hall.laddertop.item", the rank-reward table "hall.ladder.reward" with its row, the season
pop-up "hall.ladder.season" and the rules "hall.ladder.rule", the arena lobby "hall.arenaIntro", its chooser "hall.arena.mode", rules
"hall.arena.rule" with their row "hall.arena.rule.item" and season rewards "hall.arena.season";
and the score-reward intro picture. Run from the checkout."""
import json


def img(w,h,c,label): return {"width":w,"height":h,"color":c,"label":label}
def ch(sym,kind,x,y,name="",sx=1,sy=1): return [sym,kind,x,y,sx,sy,0,0,1,name,None,None]
def txt(name,x,y,w,h,size=22,color=0xFFFFFF,align="center",text=""):
    return [name,"text",x,y,1,1,0,0,1,name,w,h,"fzltdhk",color,size,align,False,False,text,None,None]
d={"linkage":{},"img":{},"shape":{},"spr":{},"btn":{},"mc":{}}
L=d["linkage"]; I=d["img"]; S=d["shape"]; B=d["btn"]; M=d["mc"]
L["hall.chooseMode"]="mc_choose_mode"; L["hall.waitPair"]="mc_wait_pair"; L["hall.freeIntro"]="mc_free_intro"
S["shape_hall_bg"]=[["rect",0,0,960,640,0x1A2A40,1]]
S["shape_lock"]=[["roundRect",0,0,120,44,12,12,0x202020,0.85]]
S["shape_wait_panel1"]=[["roundRect",0,0,420,240,24,24,0x2A4060,0.95]]
S["shape_wait_panel2"]=[["roundRect",0,0,420,240,24,24,0x604020,0.95]]
S["shape_free_panel"]=[["roundRect",0,0,700,480,30,30,0x283848,0.97]]
# A dialog over a lobby dims the whole stage: what lies under it is out of sight and out of reach.
S["shape_stage_dim"]=[["rect",0,0,960,640,0x000000,0.75]]
S["shape_free_dim"]=[["rect",0,0,960,640,0x000000,0.75]]
for n,w,h,c,l in [("close",60,60,"#A03030","X"),("free",240,320,"#3A9A50","自由场"),("ladder",240,320,"#C08020","天梯"),
                  ("arena",240,320,"#8040C0","竞技场"),("cancel",140,48,"#C05030","取消"),("start",180,60,"#30A060","开始"),
                  ("deck",180,60,"#3070C0","卡组")]:
    I["img_hall_"+n]=img(w,h,c,l); B["btn_hall_"+n]=[ch("img_hall_"+n,"img",0,0)]
M["mc_ladder_pic"]={"children":[ch("btn_hall_ladder","btn",0,0,"ladderButton")]}
M["mc_arena_pic"]={"children":[ch("btn_hall_arena","btn",0,0,"arenaBtn")]}
M["mc_lock"]={"children":[ch("shape_lock","shape",0,0),txt("ladderLockText",0,8,120,30,20,0xFFD040)]}
M["mc_choose_mode"]={"children":[ch("shape_hall_bg","shape",0,0),ch("btn_hall_close","btn",880,20,"closeButton"),
    ch("btn_hall_free","btn",60,160,"freeButton"),ch("mc_ladder_pic","mc",360,160,"ladderMC"),
    ch("mc_lock","mc",420,500,"ladderLock"),ch("mc_arena_pic","mc",660,160,"arenaMC"),ch("mc_lock","mc",720,500,"arenaLock")]}
def rec(c,idx): r=list(c); r[10]=idx; return r
def trec(t): r=list(t[:10])+[0]+list(t[10:19])+[None]; return r
for f,panel in [(1,"shape_wait_panel1"),(2,"shape_wait_panel2")]:
    M["mc_wait_face%d"%f]={"children":[ch(panel,"shape",0,0),txt("waitText",0,50,420,40,26,0xFFFFFF,"center","正在寻找对手" if f==1 else "正在进入战斗")]}
M["mc_wait_pair"]={"frames":[[rec(ch("shape_stage_dim","shape",0,0),0),rec(ch("mc_wait_face%d"%f,"mc",270,200),0),rec(ch("btn_hall_cancel","btn",410,360,"cancelButton"),0)] for f in (1,2)],
    "labels":[],"objCount":{"shape_stage_dim":["shape",1],"mc_wait_face1":["mc",1],"mc_wait_face2":["mc",1],"btn_hall_cancel":["btn",1]},"loop":False}
M["mc_free_intro"]={"children":[ch("shape_free_dim","shape",0,0),ch("shape_free_panel","shape",130,80),ch("btn_hall_close","btn",780,90,"closeButton"),
    txt("introText",170,120,620,200,20,0xFFFFFF,"left"),txt("tipText",170,340,620,60,18,0xC0E0FF,"left"),
    txt("progressText",170,420,200,40,28,0xFFD040,"left"),ch("btn_hall_start","btn",560,460,"startButton"),
    ch("btn_hall_deck","btn",360,460,"deckButton")]}
def frec(child, idx):
    """The frame record of a child record (as kestrove-pack expands the shorthand)."""
    c = list(child) + [None] * 21
    tail = [10, 11, 12, 13, 14, 15, 16, 17, 18, 20] if child[1] == "text" else [11]
    return c[:10] + [idx] + [c[i] for i in tail]


def button(name, w, h, color, label):
    I["img_hall_" + name] = img(w, h, color, label)
    B["btn_hall_" + name] = [ch("img_hall_" + name, "img", 0, 0)]
    return "btn_hall_" + name


# The ladder lobby.
L["hall.ladderIntro"] = "mc_ladder_intro"
S["shape_ladder_bg"] = [["rect", 0, 0, 960, 640, 0x1E2838, 1]]
S["shape_item_bg"] = [["roundRect", 0, 0, 180, 110, 12, 12, 0x34465E, 1]]
S["shape_day_panel"] = [["roundRect", 0, 0, 260, 40, 10, 10, 0x5A3020, 0.9]]
S["shape_bar_track"] = [["rect", 0, 0, 610, 20, 0x202020, 1]]
S["shape_bar_fill"] = [["rect", 0, 0, 610, 20, 0xF0B020, 1]]
S["shape_bar_circle"] = [["circle", 0, 10, 16, 0xFFFFFF, 1]]
S["shape_tip_bg"] = [["roundRect", 0, 0, 240, 44, 10, 10, 0x000000, 0.85]]
for f, color in enumerate((0xC04040, 0xE06030, 0xE0A030, 0xE0E040)):
    S["shape_boxmc%d" % f] = [["rect", 0, 0, 60, 50, color, 1]]
S["shape_box_closed"] = [["rect", 0, 0, 70, 60, 0x704020, 1]]
S["shape_box_open"] = [["rect", 0, 0, 70, 60, 0x40A040, 1]]
button("rank", 140, 50, "#3070C0", "排行")
button("reward", 140, 50, "#9050C0", "奖励")
button("rule", 140, 50, "#508080", "规则")
M["mc_empty"] = {"children": []}
M["mc_day_panel"] = {"children": [ch("shape_day_panel", "shape", 0, 0), txt("dayText", 0, 8, 260, 28, 18, 0xFFE0A0)]}
M["mc_ladder_item"] = {"children": [ch("shape_item_bg", "shape", 0, 0), ch("mc_empty", "mc", 4, 9, "rankHeadPos"),
                                    txt("rankNameText", 100, 20, 80, 30, 18),
                                    txt("rankScoreText", 100, 60, 80, 30, 18, 0xFFD040)]}
M["mc_box_anim"] = {"frames": [[frec(ch("shape_boxmc%d" % f, "shape", 5, 5), 0)] for f in range(4)], "labels": [],
                    "objCount": {"shape_boxmc%d" % f: ["shape", 1] for f in range(4)}, "loop": True}
box_name = txt("boxName", 0, 62, 70, 24, 14)
# The box's name lies over the bar, which fills yellow: it reads on a black plate of its own.
S["shape_box_nameplate"] = [["rect", 0, 0, 70, 24, 0x000000, 0.9]]
M["mc_reward_box"] = {"frames": [[frec(ch(shape, "shape", 0, 0), 0), frec(ch("mc_box_anim", "mc", 0, 0, "boxMC"), 0),
                                  frec(ch("shape_box_nameplate", "shape", 0, 62), 0), frec(box_name, 0)]
                                 for shape in ("shape_box_closed", "shape_box_open")],
                      "labels": [], "objCount": {"shape_box_closed": ["shape", 1], "shape_box_open": ["shape", 1],
                                                 "mc_box_anim": ["mc", 1], "shape_box_nameplate": ["shape", 1],
                                                 "boxName": ["text", 1]}, "loop": False}
M["mc_progress"] = {"children": [ch("shape_bar_fill", "shape", 0, 0, "mask")]}
M["mc_bar_circle"] = {"children": [ch("shape_bar_circle", "shape", 0, 0), txt("scoreText", -40, 28, 80, 24, 14)]}
M["mc_open_tip"] = {"children": [ch("shape_tip_bg", "shape", 0, 0), txt("tipText", 0, 10, 240, 28, 16)]}
M["mc_score_bar"] = {"children": [ch("shape_bar_track", "shape", 0, 70), ch("mc_progress", "mc", 0, 70, "progressBar")]
                     + [ch("mc_reward_box", "mc", i * 165 + 70, 0, "box%d" % (i + 1)) for i in range(4)]
                     + [ch("mc_bar_circle", "mc", 0, 70, "barCircle"), ch("mc_open_tip", "mc", 0, -50, "openBoxTip"),
                        ch(button("intro", 40, 40, "#C0C0C0", "?"), "btn", 640, 60, "introButton")]}
M["mc_ladder_intro"] = {"children": [
    ch("shape_ladder_bg", "shape", 0, 0), ch("btn_hall_close", "btn", 880, 20, "closeButton"),
    txt("introText", 40, 20, 420, 50, 18, 0xFFFFFF, "left"), txt("timeText", 40, 70, 420, 30, 16, 0xC0E0FF, "left"),
    txt("rateText", 560, 30, 140, 30, 20), txt("myScoreText", 560, 70, 140, 30, 20, 0xFFD040),
    txt("myRankText", 560, 110, 200, 30, 18), txt("progressText", 560, 150, 140, 30, 18),
    ch("mc_empty", "mc", 780, 40, "ladderBadgePos"), txt("denyGroupText", 40, 120, 120, 30, 18, 0xFF8080, "left"),
    ch("mc_empty", "mc", 170, 120, "denyGroupPos"), ch("mc_day_panel", "mc", 40, 160, "dayPanel"),
    ch("mc_ladder_item", "mc", 40, 220, "item1"), ch("mc_ladder_item", "mc", 240, 220, "item2"),
    ch("mc_ladder_item", "mc", 440, 220, "item3"), ch("mc_score_bar", "mc", 120, 400, "scoreRewardBar"),
    ch("btn_hall_start", "btn", 740, 560, "startButton"), ch("btn_hall_rank", "btn", 40, 570, "rankButton"),
    ch("btn_hall_reward", "btn", 200, 570, "rewardButton"), ch("btn_hall_deck", "btn", 360, 570, "cardBtn"),
    ch("btn_hall_rule", "btn", 540, 570, "ruleBtn")]}

# The ladder ranking and its row (433 x 78).
L["hall.laddertop"] = "mc_ladder_top"
L["hall.laddertop.item"] = "mc_ladder_top_item"
S["shape_rank_bg"] = [["rect", 0, 0, 960, 640, 0x182030, 1]]
for f, color in enumerate((0xD4AF37, 0xC0C0C0, 0xCD7F32)):
    S["shape_medal%d" % f] = [["circle", 25, 25, 22, color, 1]]
for f, color in enumerate((0x5A4A20, 0x4A4A50, 0x5A3A20, 0x2A3A50)):
    S["shape_rowbg%d" % f] = [["rect", 0, 0, 433, 78, color, 1]]
M["mc_rank_medal"] = {"frames": [[frec(ch("shape_medal%d" % f, "shape", 0, 0), 0)] for f in range(3)], "labels": [],
                      "objCount": {"shape_medal%d" % f: ["shape", 1] for f in range(3)}, "loop": False}
M["mc_rank_rowbg"] = {"frames": [[frec(ch("shape_rowbg%d" % f, "shape", 0, 0), 0)] for f in range(4)], "labels": [],
                      "objCount": {"shape_rowbg%d" % f: ["shape", 1] for f in range(4)}, "loop": False}
M["mc_ladder_top_item"] = {"children": [
    ch("mc_rank_rowbg", "mc", 0, 0, "bgMC"), ch("mc_rank_medal", "mc", 10, 14, "rankMC"),
    txt("rankText", 0, 24, 80, 30, 18), ch("mc_empty", "mc", 90, 7, "headPos"),
    txt("nameText", 170, 24, 150, 30, 20, 0xFFFFFF, "left"), txt("scoreText", 330, 24, 100, 30, 20, 0xFFD040)]}
M["mc_ladder_top"] = {"children": [
    ch("shape_rank_bg", "shape", 0, 0), ch("btn_hall_close", "btn", 880, 20, "closeButton"),
    ch(button("myrank", 160, 50, "#3080A0", "我的排名"), "btn", 740, 200, "myRankButton"),
    ch(button("toprank", 160, 50, "#A08030", "排行榜"), "btn", 740, 120, "topRankButton"),
    ch("mc_empty", "mc", 100, 80, "listPos")]}

# The ladder's rank-reward table and row (497 x 83, the art at y 10), season pop-up and rules.
L["hall.ladder.reward"] = "mc_ladder_reward"
L["hall.ladder.reward.item"] = "mc_ladder_reward_item"
L["hall.ladder.season"] = "mc_ladder_season"
L["hall.ladder.rule"] = "mc_ladder_rule"
S["shape_popup_bg"] = [["roundRect", 0, 0, 760, 520, 24, 24, 0x243248, 0.97]]
for f, color in enumerate((0xD4AF37, 0xC0C0C0, 0xCD7F32, 0x80A0C0, 0x6080A0, 0x506070, 0x405060)):
    S["shape_bracket%d" % f] = [["roundRect", 0, 0, 90, 50, 10, 10, color, 1]]
for f, color in enumerate((0x5A4A20, 0x2A3A50)):
    S["shape_rewardbg%d" % f] = [["rect", 0, 0, 497, 73, color, 1]]
for f, color in enumerate((0x40A0E0, 0xD0B020)):
    S["shape_icon%d" % f] = [["circle", 18, 18, 16, color, 1]]
S["shape_coin"] = [["circle", 14, 14, 12, 0xE0C020, 1]]
S["shape_diamond"] = [["rect", 2, 2, 24, 24, 0x40A0E0, 1]]
S["shape_cardicon"] = [["rect", 2, 0, 20, 28, 0xC06040, 1]]
S["shape_slot"] = [["roundRect", 0, 0, 110, 130, 10, 10, 0x34465E, 1]]
M["mc_bracket_rank"] = {"frames": [[frec(ch("shape_bracket%d" % f, "shape", 0, 0), 0)] for f in range(7)],
                        "labels": [], "objCount": {"shape_bracket%d" % f: ["shape", 1] for f in range(7)}, "loop": False}
M["mc_reward_rowbg"] = {"frames": [[frec(ch("shape_rewardbg%d" % f, "shape", 0, 0), 0)] for f in range(2)],
                        "labels": [], "objCount": {"shape_rewardbg%d" % f: ["shape", 1] for f in range(2)}, "loop": False}
M["mc_reward_icon"] = {"frames": [[frec(ch("shape_icon%d" % f, "shape", 0, 0), 0)] for f in range(2)],
                       "labels": [], "objCount": {"shape_icon%d" % f: ["shape", 1] for f in range(2)}, "loop": False}
M["mc_coin_icon"] = {"children": [ch("shape_coin", "shape", 0, 0)]}
M["mc_diamond_icon"] = {"children": [ch("shape_diamond", "shape", 0, 0)]}
M["mc_card_icon"] = {"children": [ch("shape_cardicon", "shape", 0, 0)]}
M["mc_ladder_reward_item"] = {"children": [
    ch("mc_reward_rowbg", "mc", 0, 0, "bgMC"), ch("mc_bracket_rank", "mc", 10, 11, "rankMC"),
    ch("mc_reward_icon", "mc", 200, 18, "iconMC"), ch("mc_coin_icon", "mc", 260, 22, "coinIcon"),
    ch("mc_diamond_icon", "mc", 260, 22, "diamondIcon"), txt("rewardText", 300, 20, 150, 32, 22, 0xFFFFFF, "left")]}
M["mc_ladder_reward"] = {"children": [
    ch("shape_stage_dim", "shape", 0, 0), ch("shape_popup_bg", "shape", 100, 60), ch("btn_hall_close", "btn", 870, 40, "closeButton"),
    ch(button("season", 160, 50, "#A06030", "赛季奖励"), "btn", 690, 560, "seasonButton"),
    txt("myRankText", 120, 570, 300, 36, 22, 0xFFD040, "left", "未上榜"), ch("mc_empty", "mc", 110, 20, "listPos")]}
M["mc_season_slot"] = {"children": [
    ch("shape_slot", "shape", 0, 0), ch("mc_diamond_icon", "mc", 10, 90, "diamondIcon"),
    ch("mc_card_icon", "mc", 10, 90, "cardIcon"), ch("mc_coin_icon", "mc", 10, 90, "coinIcon"),
    txt("rewardText", 40, 92, 70, 28, 18, 0xFFFFFF, "left")]}
M["mc_ladder_season"] = {"children": [
    ch("shape_stage_dim", "shape", 0, 0), ch("shape_popup_bg", "shape", 100, 60), ch("btn_hall_close", "btn", 820, 70, "closeButton"),
    txt("tipText", 130, 80, 600, 40, 20, 0xFFE0A0, "left"), ch("mc_empty", "mc", 120, 120, "reward1CardPos")]
    + [ch("mc_season_slot", "mc", 460 + (i % 3) * 130, 150 + (i // 3) * 150, "reward%d" % (i + 1)) for i in range(6)]}
M["mc_ladder_rule"] = {"children": [
    ch("shape_stage_dim", "shape", 0, 0), ch("shape_popup_bg", "shape", 100, 60), txt("ruleText", 140, 100, 680, 380, 20, 0xFFFFFF, "left"),
    ch(button("confirm", 160, 50, "#30A060", "确定"), "btn", 400, 500, "confirmButton")]}

# The arena lobby (its bar is the ladder's) and its mode chooser.
L["hall.arenaIntro"] = "mc_arena_intro"
L["hall.arena.mode"] = "mc_arena_mode"
S["shape_arena_bg"] = [["rect", 0, 0, 960, 640, 0x2A1E30, 1]]
for f, color in enumerate((0xE04040, 0x505050)):
    S["shape_losemark%d" % f] = [["circle", 14, 14, 12, color, 1]]
M["mc_lose_mark"] = {"frames": [[frec(ch("shape_losemark%d" % f, "shape", 0, 0), 0)] for f in range(2)], "labels": [],
                     "objCount": {"shape_losemark%d" % f: ["shape", 1] for f in range(2)}, "loop": False}
arena_buttons = [("enter", "#30A060", "参赛", 560, 520, "enterBtn"), ("draw", "#3070C0", "抽卡", 560, 520, "drawBtn"),
                 ("astart", "#30A060", "开始", 560, 520, "startBtn"), ("abort", "#A03030", "放弃", 40, 520, "abortBtn"),
                 ("areward", "#C08020", "领奖", 560, 520, "rewardBtn"), ("mycard", "#7050A0", "卡组", 380, 520, "myCardBtn"),
                 ("arule", "#508080", "规则", 40, 580, "ruleBtn"), ("aseason", "#A06030", "赛季", 200, 580, "seasonBtn")]
M["mc_arena_intro"] = {"children": [
    ch("shape_arena_bg", "shape", 0, 0), ch("btn_hall_close", "btn", 880, 20, "closeBtn"),
    txt("winTF", 40, 40, 200, 30, 18, 0xFFFFFF, "left"), txt("loseTF", 40, 80, 200, 30, 18, 0xFFFFFF, "left"),
    txt("cwinTF", 300, 40, 120, 30, 22, 0xFFD040, "left"), txt("progressTF", 300, 80, 140, 30, 18),
    txt("myScoreText", 560, 40, 140, 30, 20, 0xFFD040), txt("monthwinTF", 560, 80, 140, 30, 20),
    ch("mc_lose_mark", "mc", 440, 40, "lose1MC"), ch("mc_lose_mark", "mc", 470, 40, "lose2MC"),
    ch("mc_lose_mark", "mc", 500, 40, "lose3MC"),
    ch("mc_ladder_item", "mc", 40, 140, "item1"), ch("mc_ladder_item", "mc", 240, 140, "item2"),
    ch("mc_ladder_item", "mc", 440, 140, "item3"), ch("mc_score_bar", "mc", 120, 330, "scoreRewardBar")]
    + [ch(button(n, 140, 50, c, label), "btn", x, y, name) for n, c, label, x, y, name in arena_buttons]}
S["shape_mode_bg"] = [["roundRect", 0, 0, 600, 360, 24, 24, 0x302840, 0.97]]
M["mc_arena_mode"] = {"children": [
    ch("shape_mode_bg", "shape", 180, 140), ch("btn_hall_close", "btn", 720, 150, "closeBtn"),
    ch(button("mortal", 200, 160, "#60A060", "普通"), "btn", 220, 200, "mortal"),
    ch(button("elite", 200, 160, "#A060C0", "精英"), "btn", 540, 200, "elite"),
    ch(button("q1", 40, 40, "#C0C0C0", "?"), "btn", 380, 200, "qBtn1"),
    ch(button("q2", 40, 40, "#C0C0C0", "?"), "btn", 700, 200, "qBtn2"),
    txt("p1", 220, 380, 200, 30, 20, 0xFFD040), txt("p2", 540, 380, 200, 30, 20, 0x80D0FF)]}

# The arena rules (three tabs, table rows 42 apart) and season rewards; a row's prize icon has the frames
# 1 to 3, which the tables' prize kinds name.
L["hall.arena.rule"] = "mc_arena_rule"
L["hall.arena.rule.item"] = "mc_arena_rule_item"
L["hall.arena.season"] = "mc_arena_season"
S["shape_rule_page"] = [["rect", 0, 0, 760, 420, 0x2A2440, 1]]
for f, color in enumerate((0xE08040, 0x40C0A0, 0xC040C0)):
    S["shape_prize%d" % f] = [["rect", 0, 0, 30, 30, color, 1]]
S["shape_secret"] = [["circle", 14, 14, 12, 0xFF40FF, 1]]
prize_value = txt("valueTF", 32, 2, 70, 26, 16, 0xFFFFFF, "left")
M["mc_prize_icon"] = {"frames": [[frec(ch("shape_prize%d" % f, "shape", 0, 0), 0), frec(prize_value, 0)] for f in range(3)],
                      "labels": [], "objCount": dict({"shape_prize%d" % f: ["shape", 1] for f in range(3)},
                                                     valueTF=["text", 1]), "loop": False}
M["mc_secret"] = {"children": [ch("shape_secret", "shape", 0, 0)]}
M["mc_arena_rule_item"] = {"children": [
    txt("winTF", 0, 4, 60, 30, 18), txt("packTF", 70, 4, 180, 30, 18, 0xFFFFFF, "left"),
    ch("mc_prize_icon", "mc", 260, 2, "item1MC"), ch("mc_prize_icon", "mc", 370, 2, "item2MC"),
    ch("mc_secret", "mc", 490, 4, "secret"), txt("scoreTF", 540, 4, 80, 30, 18, 0xFFD040)]}
M["mc_rule_page1"] = {"children": [ch("shape_rule_page", "shape", 0, 0),
                                   txt("ruleTF", 40, 40, 680, 340, 18, 0xFFFFFF, "left")]}
# The table pages sit where the rules page does; their rows come at 166 + 42 k of the page clip, so the
# page holds nine rows (the sample tables have eight).
M["mc_rule_page"] = {"children": [ch("shape_rule_page", "shape", 100, 140)]}
M["mc_arena_rule"] = {"children": [
    ch("mc_rule_page1", "mc", 100, 140, "tabCover1"), ch("mc_rule_page", "mc", 0, 0, "tabCover2"),
    ch("mc_rule_page", "mc", 0, 0, "tabCover3"),
    ch(button("tab1", 160, 46, "#806030", "规则"), "btn", 100, 90, "tab1"),
    ch(button("tab2", 160, 46, "#408040", "普通奖励"), "btn", 270, 90, "tab2"),
    ch(button("tab3", 160, 46, "#804080", "精英奖励"), "btn", 440, 90, "tab3"),
    ch("btn_hall_close", "btn", 860, 80, "closeBtn")]}
M["mc_arena_season"] = {"children": [
    ch("shape_popup_bg", "shape", 100, 60), ch("btn_hall_close", "btn", 820, 70, "closeButton"),
    txt("tipText", 130, 80, 600, 40, 20, 0xFFE0A0, "left"), ch("mc_empty", "mc", 120, 120, "reward1CardPos"),
    txt("value1", 470, 200, 160, 30, 22, 0x80D0FF, "left"), txt("value2", 470, 260, 160, 30, 22, 0x80D0FF, "left"),
    txt("value3", 470, 320, 160, 30, 22, 0x80D0FF, "left")]}

json.dump(d,open("content/swf/hall.json","w"),ensure_ascii=False,indent=1)

# The score-reward intro picture of the test server's tips (the group pictures are the card faces').
json.dump({"width": 600, "height": 360, "color": "#28405a", "alpha": 1, "label": "", "art": "scene"},
          open("content/media/score_reward_intro.json", "w"), indent=1)

