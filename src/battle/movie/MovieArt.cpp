/*
 * Stands between the movie's sprites and the engine's assets, juggler and sounds, turning missing
 * art into a log line and a null or false result. sequence and addAnimations both start from atlas
 * and catch the rt::Error that a bad animation name raises, so callers need to test only the
 * result.
 */
#include "movie/MovieArt.h"

#include "gpu/AssetManager.h"
#include "gpu/Starling.h"
#include "gpu/TextureAtlas.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "rt/Error.h"
#include "ui/VUXAnimationSequence.h"

namespace movie_art {

std::shared_ptr<gpu::TextureAtlas> atlas(const std::string& name) {
  auto found = CEngine::assetManager()->getTextureAtlas(name);
  if (!found) CToolLog::o()->error("battle movie: no atlas " + name);
  return found;
}

std::shared_ptr<gpu::Texture> texture(const std::string& name) {
  auto found = CEngine::assetManager()->getTexture(name);
  if (!found) CToolLog::o()->error("battle movie: no texture " + name);
  return found;
}

std::shared_ptr<VUXAnimationSequence> sequence(const std::string& atlasName, const std::vector<std::string>& animations,
                                               double fps, bool loop) {
  auto art = atlas(atlasName);
  // The empty list is refused here because front() below needs at least one name.
  if (!art || animations.empty()) return nullptr;
  try {
    return std::make_shared<VUXAnimationSequence>(art, animations, animations.front(), fps, loop, "bilinear");
  } catch (const rt::Error& e) {
    CToolLog::o()->error("battle movie: " + std::string(e.what()));
    return nullptr;
  }
}

bool addAnimations(VUXAnimationSequence& sequence, const std::string& atlasName,
                   const std::vector<std::string>& animations, double fps) {
  auto art = atlas(atlasName);
  if (!art) return false;
  bool all = true;
  // Names are added one by one so that a bad one costs only itself: of a, b and c with b missing,
  // a and c are added and the answer is false.
  for (const auto& name : animations) {
    try {
      sequence.addTextureAtlasWithAnimations(art, {name}, fps);
    } catch (const rt::Error& e) {
      CToolLog::o()->error("battle movie: " + std::string(e.what()));
      all = false;
    }
  }
  return all;
}

bool play(VUXAnimationSequence* sequence, const std::string& animation, bool loop) {
  if (!sequence) return false;
  // Tested before the change, so on false the sequence keeps showing what it showed.
  if (!sequence->getAnimationMovieClip(animation)) {
    CToolLog::o()->error("battle movie: no animation " + animation);
    return false;
  }
  sequence->changeAnimation(animation, loop);
  return true;
}

// Without an engine f runs before this function returns, so a caller must have its state ready
// before calling. With one, a purge of the juggler drops a waiting f uncalled.
void later(double seconds, std::function<void()> f) {
  auto engine = CEngine::sharedEngine()->starling();
  if (!engine) {
    f();
    return;
  }
  engine->juggler().delayCall(std::move(f), seconds);
}

void sound(const std::string& name) { CSoundManager::getInstance()->playSoundByName(name, 1, 1); }

}  // namespace movie_art
