#include "eng/skeleton/Skeleton.h"

namespace eng {

Skeleton::Skeleton(SkeletonData* data) : _data(data) {
    _bones.reserve(data->bones.size());
    for (const BoneData& bone : data->bones)
        _bones.push_back(std::make_unique<Bone>(bone, bone.parent >= 0 ? _bones[bone.parent].get() : nullptr));
    _slots.resize(data->slots.size());
    for (size_t i = 0; i < data->slots.size(); ++i) {
        _slots[i].data = &data->slots[i];
        _slots[i].bone = _bones[data->slots[i].bone].get();
    }
    for (Slot& slot : _slots) _drawOrder.push_back(&slot);
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) const {
    int index = _data->findBoneIndex(name);
    return index < 0 ? nullptr : _bones[index].get();
}

Slot* Skeleton::findSlot(const std::string& name) {
    int index = _data->findSlotIndex(name);
    return index < 0 ? nullptr : &_slots[index];
}

void Skeleton::updateWorldTransform() {
    for (auto& bone : _bones) bone->updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& bone : _bones) bone->setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < _slots.size(); ++i) {
        _slots[i].color = _slots[i].data->color;
        setAttachment(static_cast<int>(i), _slots[i].data->attachmentName);
        _drawOrder[i] = &_slots[i];
    }
}

bool Skeleton::setSkin(const std::string& skinName) {
    const Skin* skin = nullptr;
    if (!skinName.empty()) {
        skin = _data->findSkin(skinName);
        if (!skin) return false;
    }
    _skin = skin;
    for (size_t i = 0; i < _slots.size(); ++i) setAttachment(static_cast<int>(i), _slots[i].attachmentName);
    return true;
}

bool Skeleton::setAttachment(int slotIndex, const std::string& attachmentName) {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(_slots.size())) return false;
    Slot& slot = _slots[slotIndex];
    slot.attachmentName = attachmentName;
    slot.attachment = attachmentName.empty() ? nullptr : getAttachment(slotIndex, attachmentName);
    return attachmentName.empty() || slot.attachment;
}

const RegionAttachment* Skeleton::getAttachment(int slotIndex, const std::string& attachmentName) const {
    if (_skin)
        if (const RegionAttachment* found = _skin->getAttachment(slotIndex, attachmentName)) return found;
    return _data->defaultSkin ? _data->defaultSkin->getAttachment(slotIndex, attachmentName) : nullptr;
}

}  // namespace eng
