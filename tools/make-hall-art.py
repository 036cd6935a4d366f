#!/usr/bin/env python3
"""Writes the hall's sample symbol library content/swf/hall.json: the mode chooser "hall.chooseMode"
(close, free, the ladder and arena pictures with their buttons, two lock badges with "ladderLockText"),
the waiting dialog "hall.waitPair" (two frames of different colours, "cancelButton") and the free lobby
"hall.freeIntro" (close, start and deck buttons, rule, tip and count texts). Run from the checkout."""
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
for n,w,h,c,l in [("close",60,60,"#A03030","X"),("free",240,320,"#3A9A50","FREE"),("ladder",240,320,"#C08020","LADDER"),
                  ("arena",240,320,"#8040C0","ARENA"),("cancel",140,48,"#C05030","取消"),("start",180,60,"#30A060","开始"),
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
M["mc_wait_pair"]={"frames":[[rec(ch("mc_wait_face%d"%f,"mc",270,200),0),rec(ch("btn_hall_cancel","btn",410,360,"cancelButton"),0)] for f in (1,2)],
    "labels":[],"objCount":{"mc_wait_face1":["mc",1],"mc_wait_face2":["mc",1],"btn_hall_cancel":["btn",1]},"loop":False}
M["mc_free_intro"]={"children":[ch("shape_free_panel","shape",130,80),ch("btn_hall_close","btn",780,90,"closeButton"),
    txt("introText",170,120,620,200,20,0xFFFFFF,"left"),txt("tipText",170,340,620,60,18,0xC0E0FF,"left"),
    txt("progressText",170,420,200,40,28,0xFFD040,"left"),ch("btn_hall_start","btn",560,460,"startButton"),
    ch("btn_hall_deck","btn",360,460,"deckButton")]}
json.dump(d,open("content/swf/hall.json","w"),ensure_ascii=False,indent=1)
