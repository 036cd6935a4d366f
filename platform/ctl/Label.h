// A text label: a text renderer (by default a plain GPU text field, made by textRendererFactory) that
// shows the text in the label's text format. The label measures itself from the text.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ctl/FeathersControl.h"
#include "fl/TextField.h"
#include "gpu/TextField.h"

namespace ctl {

class Label : public FeathersControl {
 public:
  using TextRendererFactory = std::function<std::shared_ptr<gpu::TextField>()>;

  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  // Font, size and colour of the text (unset fields: "Verdana", 12, black).
  const fl::TextFormat& textFormat() const { return format_; }
  void setTextFormat(const fl::TextFormat& f);
  const TextRendererFactory& textRendererFactory() const { return factory_; }
  void setTextRendererFactory(TextRendererFactory f);
  // The renderer, once the label has drawn.
  const std::shared_ptr<gpu::TextField>& textRenderer() const { return renderer_; }

 protected:
  void draw() override;

 private:
  std::string text_;
  fl::TextFormat format_;
  TextRendererFactory factory_;
  std::shared_ptr<gpu::TextField> renderer_;
};

}  // namespace ctl
