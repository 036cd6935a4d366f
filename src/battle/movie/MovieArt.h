// The movie's art from the engine asset manager. A missing atlas or animation is logged and answers
// null, so the movie goes on with an empty sprite where the picture would be.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VUXAnimationSequence;
namespace gpu {
class TextureAtlas;
class Texture;
}  // namespace gpu

namespace movie_art {

// The atlas of that name, or null (logged).
std::shared_ptr<gpu::TextureAtlas> atlas(const std::string& name);
// The texture of that name, or null (logged).
std::shared_ptr<gpu::Texture> texture(const std::string& name);
// A sequence of the atlas's animations showing the first, or null (logged) when the atlas is missing or
// lacks one of them.
std::shared_ptr<VUXAnimationSequence> sequence(const std::string& atlasName, const std::vector<std::string>& animations,
                                               double fps, bool loop);
// Adds the atlas's animations to the sequence; false (logged) when the atlas or one of them is missing.
bool addAnimations(VUXAnimationSequence& sequence, const std::string& atlasName,
                   const std::vector<std::string>& animations, double fps);
// Shows the animation; false (logged) when the sequence does not hold it.
bool play(VUXAnimationSequence* sequence, const std::string& animation, bool loop);
// Calls f after seconds on the engine's juggler (at once when there is no GPU engine).
void later(double seconds, std::function<void()> f);
// Plays a sound of the engine once at full volume.
void sound(const std::string& name);

}  // namespace movie_art
