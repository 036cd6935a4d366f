// Pictures end to end over the content update: a bundle, storage and the test server's resource server,
// each made per test; head pictures and GPU picture views read from all three.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PictureFiles.h"
#include "assets/CImageCache.h"
#include "assets/VUXImageLoader.h"
#include "gpu/Atf.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "rt/Json.h"
#include "rt/Md5.h"
#include "support/RealLoop.h"
#include "ui/common/HeadImageLoader.h"

namespace {

namespace fs = std::filesystem;

// Creates the missing parent folders first, since ofstream does not. The temporary stream closes
// at the end of the statement, so the bytes can be read back as soon as this returns.
void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string solidPng(int w, int h, uint32_t argb) {
  return pictures::encodePng(w, h, [argb](int, int) { return argb; });
}

}  // namespace

// Gives each test its own folder tree with bundle, storage and server files, and collects the log
// lines. A test calls places() once to fill the tree and load the manifests, then creates its
// loaders and lets the real loop run until they finish.
class PicturesEndToEndTest : public RealLoopTest {
 protected:
  void SetUp() override {
    RealLoopTest::SetUp();
    // Process id and test name keep parallel runs and neighbouring tests apart; the removal below
    // clears what an earlier process with the same id may have left.
    root = fs::temp_directory_path() / ("kestrove_pictures_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    rt::Settings::o().set("bundle", (root / "bundle").string());
    rt::Settings::o().set("storage", (root / "storage").string());
    rt::Settings::o().set("update.stallTimeoutMs", "3000");
    CToolLog::setSink([this](const std::string& line) { lines.push_back(line); });
    CToolLog::o()->loglevel(0);
  }
  void TearDown() override {
    // Open loads are closed while the loop and the server still exist, and the folder goes last,
    // when nothing reads from it any more.
    rt::URLLoader::closeAll();
    RealLoopTest::TearDown();
    fs::remove_all(root);
  }
  // Lays out the three places: files of the bundle (with its manifest), of storage (with its manifest)
  // and of the resource server; then reads the manifests as the start-up does.
  void places(const std::map<std::string, std::string>& bundleFiles,
              const std::map<std::string, std::string>& storageFiles,
              const std::map<std::string, std::string>& serverFiles) {
    // Writes each file under its key and builds a manifest that maps the key to the MD5 of the
    // very bytes written, so local files match their manifest. The server folder gets no md5.json
    // here.
    auto lay = [](const fs::path& asset, const std::map<std::string, std::string>& files, bool manifest) {
      rt::Value m = rt::Value::object();
      for (const auto& [key, bytes] : files) {
        writeFile(asset / key, bytes);
        m.set(key, rt::Value::object({{"md5", rt::md5Hex(bytes)}}));
      }
      if (manifest) writeFile(asset / "md5.json", rt::JSON::stringify(m));
    };
    lay(root / "bundle" / "asset", bundleFiles, true);
    lay(root / "storage" / "asset", storageFiles, true);
    lay(root / "res", serverFiles, false);
    server.resources(rt::Value::object({{"folder", (root / "res").string()}, {"version", "v1"}}));
    // The address and version must be set before the remote check file is requested below.
    CPublicConfig::o()->set("RESOUNRCE_SERVER", server.url("/res/"));
    CPublicConfig::o()->set("MD5_REMOTE", "v1");
    auto* u = CUpdateManager::o();
    u->loadAppCheckFile();
    u->loadStorageCheckFile();
    bool done = false;
    u->loadRemoteCheckFile([&] { done = true; });
    // ASSERT_TRUE needs a function returning void, and a failure here leaves places() but not the
    // calling test.
    ASSERT_TRUE(wait([&] { return done; }));
  }
  // Requests for one file of the resource server.
  int requestsFor(const std::string& key) {
    // Matches by prefix, so a path with a query string after the file name counts too; a short key
    // such as "x" matches every asset whose path starts with it.
    int n = 0;
    rt::Value all = server.received();
    for (const auto& r : all.items())
      if (r["path"].asString().starts_with("/res/asset/" + key)) ++n;
    return n;
  }
  int fileRequests() {
    int n = 0;
    rt::Value all = server.received();
    for (const auto& r : all.items()) {
      std::string p = r["path"].asString();
      if (p.starts_with("/res/asset/") && p.find("md5_new.json") == std::string::npos) ++n;
    }
    return n;
  }
  bool loggedPart(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  fs::path root;
  std::vector<std::string> lines;
};

TEST_F(PicturesEndToEndTest, HeadPicturesComeFromBundleStorageAndServer) {
  std::string h1 = solidPng(59, 59, 0xFF30A050), h2 = solidPng(59, 59, 0xFF2040C0), h7 = solidPng(59, 59, 0xFFC02020);
  // A PNG starts with an 8-byte signature and a 25-byte header chunk, so the first 40 bytes keep
  // the header intact while the image data is filler. The download succeeds and decoding has to
  // fail.
  std::string corrupt = h1.substr(0, 40) + std::string(200, 'x');  // served with its own (right) MD5
  // h1 and h2 also lie on the server; their expected count of 0 requests shows that the local copy
  // is preferred.
  places({{"media/head/h1.png", h1}}, {{"media/head/h2.png", h2}},
         {{"media/head/h1.png", h1}, {"media/head/h2.png", h2}, {"media/head/h7.png", h7},
          {"media/head/broken.png", corrupt}});
  struct Case {
    const char* name;
    bool shown;
    uint32_t pixel;
    int requests;  // of the resource server, for this file
  } cases[] = {
      {"head/h1.png", true, 0xFF30A050, 0},
      {"head/h2.png", true, 0xFF2040C0, 0},
      {"head/h7.png", true, 0xFFC02020, 1},
      {"head/broken.png", false, 0, 1},
      {"../x", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    auto head = std::make_shared<HeadImageLoader>(118, 118, -1, [&] { ++calls; });
    auto placeholder = std::make_shared<fl::Sprite>();
    head->setImageSource(c.name, placeholder);
    // A failed load drops its loader, so the wait ends on success or failure and does not use up
    // the 5 seconds for a broken picture.
    wait([&] { return head->isLoaded() || !head->loader; }, 5000);
    EXPECT_EQ(head->isLoaded(), c.shown);
    EXPECT_EQ(calls, c.shown ? 1 : 0);
    // The placeholder stays a child until a picture replaces it, so after a failure it must still
    // be there.
    EXPECT_EQ(head->getChildIndex(placeholder.get()) >= 0, !c.shown);
    if (c.shown) {
      // The picture is drawn at 118 x 118.
      fl::BitmapData out(118, 118, false, 0xFF000000);
      // The source is 59 x 59, so the pixel at (100, 100) has the picture's colour just when the
      // picture was scaled up.
      out.draw(*head);
      EXPECT_EQ(out.getPixel32(100, 100), c.pixel);
    }
    // Turns the source name into the server key: "head/h7.png" is asked for as
    // "media/head/h7.png". For "../x" the key is "x", where the path would lead if it were
    // resolved.
    EXPECT_EQ(requestsFor(std::string(c.name).substr(0, 2) == ".." ? "x" : std::string("media/") + c.name),
              c.requests);
  }
  EXPECT_TRUE(loggedPart("media/head/broken.png"));
  EXPECT_TRUE(loggedPart("refused the content key"));
  EXPECT_EQ(requestsFor("../x") + requestsFor("x"), 0);
}

TEST_F(PicturesEndToEndTest, OversizedAndOverTheLimitFilesFailWithoutTheirMemory) {
  std::string huge = solidPng(1, 1, 0xFF000000);
  // Bytes 16 to 23 of a PNG hold width and height, high byte first. 0x0000EA60 is 60000, so this
  // tiny file claims 60000 x 60000 pixels, about 14.4 GB at four bytes each.
  huge[16] = 0, huge[17] = 0, huge[18] = char(0xEA), huge[19] = char(0x60);
  huge[20] = 0, huge[21] = 0, huge[22] = char(0xEA), huge[23] = char(0x60);
  // x * 64 + y gives each pixel its own number and the multiplication scatters the colours, so the
  // PNG compresses badly and stays above the 2000-byte limit, which the assertion below makes sure
  // of.
  std::string big = pictures::encodePng(64, 64, [](int x, int y) {
    uint32_t v = uint32_t(x * 64 + y) * 2654435761u;
    return 0xFF000000u | (v >> 8);
  });
  ASSERT_GT(big.size(), 2000u);
  places({}, {}, {{"media/head/huge.png", huge}, {"media/head/big.png", big}});
  // Set after places(), so the limit is not yet in force while the manifests are fetched.
  rt::Settings::o().set("download.maxBytes", "2000");
  for (const char* name : {"head/huge.png", "head/big.png"}) {
    SCOPED_TRACE(name);
    auto head = std::make_shared<HeadImageLoader>(118, 118);
    head->setImageSource(name);
    wait([&] { return !head->loader; }, 5000);
    EXPECT_FALSE(head->isLoaded());
  }
  // The two messages prove that each file failed for its own reason: one for the size in its
  // header, the other for its length in bytes.
  EXPECT_TRUE(loggedPart("60000 x 60000"));
  EXPECT_TRUE(loggedPart("the loader's limit (2000 bytes)"));
}

TEST_F(PicturesEndToEndTest, TwoGpuViewsOnOnePictureMakeOneRequestAndOneTexture) {
  std::string card = solidPng(8, 8, 0xFF8030C0);
  std::string atfFile = *gpu::atf::write(solidPng(4, 4, 0xFF405060), nullptr);
  // The folder depends on the kind of file: the .atf source "card/bg1.atf" is fetched from
  // media/atfiOs/, the .png source straight from media/.
  places({}, {}, {{"media/card/c9.png", card}, {"media/atfiOs/card/bg1.atf", atfFile}});
  auto a = std::make_shared<VUXImageLoader>(), b = std::make_shared<VUXImageLoader>();
  auto atf = std::make_shared<VUXImageLoader>();
  // Both views ask before the loop turns, so the second request has to join the first instead of
  // finding a finished texture.
  a->setImageSource("card/c9.png");
  b->setImageSource("card/c9.png");
  atf->setImageSource("card/bg1.atf");
  ASSERT_TRUE(wait([&] { return a->texture() && b->texture() && atf->texture(); }));
  EXPECT_EQ(a->texture(), b->texture());
  // The dictionary is keyed by the source as given, without "media/", and counts one use for each
  // of the two views.
  EXPECT_EQ(VUXImageLoader::_textureDic()["card/c9.png"]->count, 2);
  EXPECT_EQ(requestsFor("media/card/c9.png"), 1);
  EXPECT_EQ(requestsFor("media/atfiOs/card/bg1.atf"), 1);
  // Pixels: the view draws the picture.
  auto bd = std::make_shared<fl::BitmapData>(8, 8, false, 0xFF000000);
  // Renders the view's image into an opaque black bitmap and samples the middle, which shows that
  // the texture holds the right pixels and not just that it exists.
  cairo_t* cr = cairo_create(bd->surface());
  a->image()->render(cr, a->image()->transformationMatrix(), 1);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(bd->surface());
  EXPECT_EQ(bd->getPixel32(4, 4), 0xFF8030C0u);
  auto atfPixels = std::make_shared<fl::BitmapData>(4, 4, false, 0xFF000000);
  cr = cairo_create(atfPixels->surface());
  atf->image()->render(cr, atf->image()->transformationMatrix(), 1);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(atfPixels->surface());
  EXPECT_EQ(atfPixels->getPixel32(2, 2), 0xFF405060u);
}

TEST_F(PicturesEndToEndTest, TwoHeadPicturesOfOneServerFileMakeOneRequestAndShareTheBitmapData) {
  places({}, {}, {{"media/head/h7.png", solidPng(59, 59, 0xFFC02020)}});
  auto a = std::make_shared<HeadImageLoader>(118, 118), b = std::make_shared<HeadImageLoader>(59, 59);
  a->setImageSource("head/h7.png");
  b->setImageSource("head/h7.png");
  // The second head picture finds the load already under way and takes the same loader.
  EXPECT_EQ(a->loader, b->loader);
  ASSERT_TRUE(wait([&] { return a->isLoaded() && b->isLoaded(); }));
  EXPECT_EQ(requestsFor("media/head/h7.png"), 1);
  // The display sizes differ, 118 and 59, yet the decoded pixels are shared, so scaling must not
  // alter the bitmap data.
  EXPECT_EQ(a->image->bitmapData(), b->image->bitmapData());
  EXPECT_EQ(CImageCache::o()->getBitmapData("media/head/h7.png"), a->image->bitmapData());
  int entries = 0;
  for (const auto& key : CImageCache::o()->keys()) entries += key == "media/head/h7.png";
  EXPECT_EQ(entries, 1);
  // Downloaded once into storage: a later run reads it from there.
  EXPECT_TRUE(fs::exists(root / "storage" / "asset" / "media" / "head" / "h7.png"));
}
