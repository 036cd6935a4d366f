// Test fixture for pictures: a bundle folder of its own (pictures written under asset/media/), an empty
// storage folder, the log collected, and the manual clock.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "PictureFiles.h"
#include "rt/System.h"
#include "support/LibraryBundle.h"
#include "support/LogCapture.h"

class PicturesTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    bundle.emplace();
    std::filesystem::create_directories(bundle->root() / "storage");
    rt::Settings::o().set("storage", (bundle->root() / "storage").string());
  }
  void TearDown() override {
    LogCaptureTest::TearDown();
    bundle.reset();
  }

 public:
  // A w x h picture of one colour (straight ARGB) at media/<name>; PNG, or JPEG for a ".jpg" name.
  void picture(const std::string& name, int w, int h, uint32_t argb) {
    auto fill = [argb](int, int) { return argb; };
    bool jpeg = name.ends_with(".jpg");
    bundle->writeRaw("asset/media/" + name, jpeg ? pictures::encodeJpeg(w, h, fill, {95}) : pictures::encodePng(w, h, fill));
  }
  void raw(const std::string& name, const std::string& bytes) { bundle->writeRaw("asset/media/" + name, bytes); }
  // Runs the turns a local read and a decode take.
  void settle() {
    for (int i = 0; i < 6; ++i) advance(0);
  }
  // Runs the loop for ms, a turn each 10 ms (a failed download ends on the loop's poller).
  void run(double ms) {
    for (double t = 0; t < ms; t += 10) advance(10);
  }
  bool loggedPart(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  std::optional<LibraryBundle> bundle;
};
