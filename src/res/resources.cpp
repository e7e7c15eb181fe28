/*
 * Builds the menu trees and hands out fixed strings by id. Small helpers fill in the MenuItem
 * fields, one function assembles the popups both menus share, and two function-local statics hold
 * the finished menus. A menu is built on the first request for its id; later requests get a
 * pointer to the same object.
 */
#include "res/resources.h"

namespace {

MenuItem Item(const char* text, int id) { return MenuItem{text, id, {}, false}; }
// A toggle (or a screen-size mark): the only kind of item that carries a check mark.
MenuItem Toggle(const char* text, int id) { return MenuItem{text, id, {}, true}; }
MenuItem Separator() { return MenuItem{}; }
// The id stays 0 because IsPopup goes by the items alone, so an empty list here would not count as
// a popup.
MenuItem Popup(const char* text, std::vector<MenuItem> items) { return MenuItem{text, 0, std::move(items), false}; }

// Returns a fresh vector on each call, so one menu can be extended without changing the other.
std::vector<MenuItem> ShippedPopups() {
  return {
      Popup("システム(&S)", {Item("タイトルへ戻る(&R)", 40088), Separator(), Item("セーブ(&S)", 40102),
                            Item("ロード(&L)", 40103), Separator(), Item("フローチャート(&F)", 40130), Separator(),
                            Item("終了(&X)", 40047)}),
      Popup("画面(&W)", {Toggle("ｳｨﾝﾄﾞｳ", 40015), Toggle("ﾌﾙｽｸﾘｰﾝ", 40016)}),
      Popup("サウンド(&O)", {Toggle("ｻｳﾝﾄﾞをﾐｭｰﾄ(&A)", 40107), Separator(), Toggle("BGMをﾐｭｰﾄ(&B)", 40108),
                             Toggle("SEをﾐｭｰﾄ(&E)", 40038), Toggle("Voiceをﾐｭｰﾄ(&V)", 40043)}),
      Popup("設定(&C)", {Toggle("ｴﾌｪｸﾄON/OFF(&T)", 40040), Toggle("自動改頁(&A)", 40112),
                         Toggle("未読ｽｷｯﾌﾟ(&M)", 40113), Toggle("ｶｰｿﾙ追尾(&C)", 40042),
                         Item("ﾒｯｾｰｼﾞｽｷｯﾌﾟ", 40010), Separator(),
                         Popup("オプション(&P)", {Item("ﾌｫﾝﾄ(&F)", 40109), Item("ﾒｯｾｰｼﾞ(&M)", 40110),
                                                  Item("ｳｨﾝﾄﾞｳ(&W)", 40111), Item("ｻｳﾝﾄﾞ(&S)", 40035)})}),
      Popup("ヘルプ(&H)", {Item("ｺﾏﾝﾄﾞ一覧(&C)", 40129), Separator(), Item("ﾊﾞｰｼﾞｮﾝ情報(&V)", 40046)}),
  };
}

const MenuResource& Shipped() {
  static const MenuResource menu{kMenuShipped, ShippedPopups()};
  return menu;
}

// The lambda runs once, on first use, and lets the static stay const although a popup is appended
// to it.
const MenuResource& Debug() {
  static const MenuResource menu = [] {
    MenuResource m{kMenuDebug, ShippedPopups()};
    m.popups.push_back(Popup("ﾃﾞﾊﾞｯｸﾞ(&D)", {Item("ｽｸﾘﾌﾟﾄﾋﾞｭｱ", 40019), Item("ﾀｽｸﾋﾞｭｱ", 40021),
                                              Item("ﾃﾞｨｽﾌﾟﾚｲﾌｫｰﾏｯﾄ", 40049)}));
    return m;
  }();
  return menu;
}

}  // namespace

const char* LoadResourceString(int id) {
  switch (id) {
    case kStringWindowTitle: return "ミラソル（体験版）";
    case kStringWindowClass: return "KRV_ADV_SYSTEM_APP_MIRA_CLASS";
    default: return "";
  }
}

const char* VersionLine() { return "ミラソル（体験版） Linux版 バージョン 0.1.0"; }

// The menus are statics, so callers must not free the pointer.
const MenuResource* LoadMenuResource(int id) {
  if (id == kMenuShipped) return &Shipped();
  if (id == kMenuDebug) return &Debug();
  return nullptr;
}
