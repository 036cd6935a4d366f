// The signature editor ("CModuleEditSignature", entered with the current signature text itself): the
// editor art on the above layer of the running display-list scene, whether that scene is plain or the
// display-list half of a combined one. The input takes at most 30 characters.
//
// OK takes the art away, sends the text with listed words masked behind the wait overlay and a 60 s
// guard; an accepted reply announces the text as typed ("KUserSignatureUpdate") and leaves. A refused
// reply (a non-zero errcode, the channel's own failures included) leaves without announcing and shows
// errmsg when there is one. The guard alone leaves too. Cancel leaves, except that the first cancel after
// the field lost the focus only clears that mark. Every entry starts from a fresh view; leaving disposes
// it (the module itself stays registered).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kernel/CModuleBase.h"
#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class TextField;
}  // namespace fl

class SigEidtView : public VFlashLayer {
  KESTROVE_CLASS(SigEidtView, VFlashLayer, "kestrove.profile")
 public:
  static constexpr int MAX_CHARS = 30;
  static constexpr double GUARD_MS = 60000;
  static constexpr const char* ROUTE = "main.userAccountHandler.updateAccountEx";
  SigEidtView(std::shared_ptr<fl::MovieClip> mc, std::string sigString);
  ~SigEidtView() override;

  const std::string& sigString() const { return _sigString; }
  const std::shared_ptr<fl::TextField>& inputText() const { return _inputText; }
  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMovieClip; }
  bool isEditing() const { return _isEditing; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  virtual void onFocusOut(rt::Event& e);
  virtual void _onClickOKBtn(rt::Event& e);
  virtual void _onClickcloseBtn(rt::Event& e);

 private:
  void onReply(const std::string& typed, const rt::Value& reply);
  void onConnectTimeout();
  void cancelGuard();

  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  std::shared_ptr<fl::TextField> _inputText;
  std::string _sigString;
  bool _isEditing = false;
  bool _sent = false;
  bool _disposed = false;
  uint32_t _getInfoTimeout = 0;
};

class CModuleEditSignature : public CModuleBase {
  KESTROVE_CLASS(CModuleEditSignature, CModuleBase, "kestrove.profile")
 public:
  static constexpr const char* NAME = "CModuleEditSignature";
  static constexpr const char* LIBRARY = "sig_edit.swf";
  static constexpr const char* SYMBOL = "signature.edit";
  CModuleEditSignature();
  ~CModuleEditSignature() override;

  const std::shared_ptr<SigEidtView>& view() const { return _view; }
  const std::string& inputString() const { return _inputString; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _loadUIComplete(unsigned entry, const rt::Value& cls);

  std::shared_ptr<SigEidtView> _view;
  std::string _inputString;
};
