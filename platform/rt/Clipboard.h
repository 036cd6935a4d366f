// The system clipboard, plain text only. The runtime keeps the text itself (what a headless run and the
// tests read); a windowed run installs the system's clipboard behind it, which then gets every change.
#pragma once

#include <memory>
#include <string>

namespace rt {

// Where the clipboard's changes go besides the runtime.
class ClipboardSink {
 public:
  virtual ~ClipboardSink() = default;
  virtual void setText(const std::string& text) = 0;
};

void setClipboardSink(std::shared_ptr<ClipboardSink> sink);

class Clipboard {
 public:
  // The clipboard of the current runtime.
  static Clipboard& generalClipboard();
  void clear();
  void setText(const std::string& text);
  // The plain text held ("" after clear).
  std::string text() const;
};

}  // namespace rt
