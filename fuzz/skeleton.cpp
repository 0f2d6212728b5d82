// Fuzzes a skeleton as a downloaded one arrives: a text atlas, a zero byte, then the skeleton JSON read against
// that atlas. What reads is posed in its setup pose and every skin, and each animation is played for a while,
// queued after another and mixed over it on a second track.
#include "eng/skeleton/Skeleton.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "eng/skeleton/AnimationState.h"
#include "eng/skeleton/Atlas.h"
#include "eng/skeleton/SkeletonJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(data, 0, size);
    size_t atlasLength = zero ? static_cast<const uint8_t*>(zero) - data : size;
    eng::RefPtr<eng::Atlas> atlas(eng::Atlas::create(std::string(text, atlasLength), ""));
    if (atlas) atlas->release();  // the RefPtr holds the only reference
    std::string json = zero ? std::string(text + atlasLength + 1, size - atlasLength - 1) : std::string();

    eng::SkeletonJson reader(atlas.get(), 0.5f);
    eng::RefPtr<eng::SkeletonData> skeletonData(reader.readSkeletonData(json));
    if (!skeletonData) return 0;
    skeletonData->release();

    eng::Skeleton skeleton(skeletonData.get());
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    for (const auto& skin : skeletonData->skins) {
        skeleton.setSkin(skin->getName());
        for (size_t slot = 0; slot < skeleton.getSlots().size(); ++slot)
            skeleton.setAttachment(static_cast<int>(slot), skeleton.getSlots()[slot].data->attachmentName);
        skeleton.updateWorldTransform();
    }
    const auto& animations = skeletonData->animations;
    for (size_t i = 0; i < animations.size(); ++i) {
        eng::AnimationState state(skeletonData.get());
        state.setEventListener([](eng::TrackEntry*, const auto&) {});
        state.setCompleteListener([](eng::TrackEntry*) {});
        state.setAnimation(0, animations[i]->getName(), i % 2 == 0);
        const std::string& next = animations[(i + 1) % animations.size()]->getName();
        state.addAnimation(0, next, true, 0.f);
        state.setAnimation(1, next, false);
        for (int frame = 0; frame < 12; ++frame) {
            state.update(1.f / 7.f);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            state.dispatchEvents();
        }
    }
    return 0;
}
