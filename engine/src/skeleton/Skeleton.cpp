/*
 * Builds a live pose from a SkeletonData and keeps its bones, slots, draw order and constraints
 * current. The constructor turns the data's indices into pointers, applies the setup pose and
 * computes the first world transforms. updateWorldTransform computes the bones and then runs the
 * constraints in the data's order, bringing the bones below along after each one applied, so later
 * constraints work from the result of earlier ones. Slots keep pointers into the data, which
 * therefore has to outlive the skeleton.
 */
#include "eng/skeleton/Skeleton.h"

#include <algorithm>

namespace eng {

Skeleton::Skeleton(SkeletonData* data) : _data(data) {
    _bones.reserve(data->bones.size());
    // A parent has to come before its children in the data, since its pointer is taken from the
    // bones already built.
    for (const BoneData& bone : data->bones)
        _bones.push_back(std::make_unique<Bone>(bone, bone.parent >= 0 ? _bones[bone.parent].get() : nullptr));
    _slots.resize(data->slots.size());
    for (size_t i = 0; i < data->slots.size(); ++i) {
        _slots[i].data = &data->slots[i];
        _slots[i].bone = _bones[data->slots[i].bone].get();
    }
    // _drawOrder points into _slots, so _slots must not be resized from here on.
    for (Slot& slot : _slots) _drawOrder.push_back(&slot);
    for (const IkConstraintData& ik : data->ikConstraints) {
        std::vector<Bone*> bones;
        for (int b : ik.bones) bones.push_back(_bones[b].get());
        _ik.emplace_back(ik, std::move(bones), _bones[ik.target].get());
    }
    for (const TransformConstraintData& transform : data->transformConstraints) {
        std::vector<Bone*> bones;
        for (int b : transform.bones) bones.push_back(_bones[b].get());
        _transforms.emplace_back(transform, std::move(bones), _bones[transform.target].get());
    }
    for (const PathConstraintData& path : data->pathConstraints) {
        std::vector<Bone*> bones;
        for (int b : path.bones) bones.push_back(_bones[b].get());
        _paths.emplace_back(path, std::move(bones));
    }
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
    const int ikCount = static_cast<int>(_ik.size());
    const int transformEnd = ikCount + static_cast<int>(_transforms.size());
    // One index runs over the three lists in turn: with 2 IK and 3 transform constraints, 1 is
    // _ik[1], 4 is _transforms[2] and 5 is _paths[0].
    for (int constraint : _data->constraintOrder) {
        if (constraint < ikCount) {
            IkConstraint& ik = _ik[constraint];
            if (ik.mix <= 0.f) continue;
            ik.apply();
            updateBelow(ik.getBones());
        } else if (constraint < transformEnd) {
            TransformConstraint& transform = _transforms[constraint - ikCount];
            transform.apply();
            updateBelow(transform.getBones());
        } else {
            PathConstraint& path = _paths[constraint - transformEnd];
            path.apply(*this);
            updateBelow(path.getBones());
        }
    }
}

// The bones below those a constraint moved follow them; the moved ones keep what the constraint gave them.
void Skeleton::updateBelow(const std::vector<Bone*>& moved) {
    _moved.assign(_bones.size(), 0);
    size_t first = _bones.size();
    for (const Bone* bone : moved) {
        _moved[bone->getData().index] = 1;
        first = std::min(first, static_cast<size_t>(bone->getData().index));
    }
    // One forward pass is enough because parents have lower indices, and each follower is marked
    // so that its own children follow too. In a chain 0-1-2-3 with 1 moved, 2 and then 3 are
    // updated. With nothing moved, first is the bone count and the loop does not run.
    for (size_t i = first + 1; i < _bones.size(); ++i) {
        int parent = _bones[i]->getData().parent;
        if (_moved[i] || parent < 0 || !_moved[parent]) continue;
        _bones[i]->updateWorldTransform();
        _moved[i] = 1;
    }
}

// Null restores the data's slot order, and positions beyond a short list take the slot of their
// own index. The listed values are not range-checked, so they have to be valid slot indices.
void Skeleton::setDrawOrder(const std::vector<int>* slotIndices) {
    for (size_t i = 0; i < _slots.size(); ++i)
        _drawOrder[i] = &_slots[slotIndices && i < slotIndices->size() ? (*slotIndices)[i] : i];
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& bone : _bones) bone->setToSetupPose();
    for (IkConstraint& ik : _ik) ik.setToSetupPose();
    for (TransformConstraint& transform : _transforms) transform.setToSetupPose();
    for (PathConstraint& path : _paths) path.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < _slots.size(); ++i) {
        _slots[i].color = _slots[i].data->color;
        setAttachment(static_cast<int>(i), _slots[i].data->attachmentName);
        // setAttachment clears these only when the attachment changes, so a slot already showing
        // its setup attachment needs the reset here.
        _slots[i].deform.clear();
        _slots[i].sequenceIndex = -1;
    }
    setDrawOrder(nullptr);
}

bool Skeleton::setSkin(const std::string& skinName) {
    const Skin* skin = nullptr;
    if (!skinName.empty()) {
        skin = _data->findSkin(skinName);
        // An unknown name leaves the current skin in place, whereas an empty one drops it and
        // leaves the default skin alone.
        if (!skin) return false;
    }
    _skin = skin;
    // Looks every slot's name up again, because the same name can lead to a different attachment
    // under the new skin.
    for (size_t i = 0; i < _slots.size(); ++i) setAttachment(static_cast<int>(i), _slots[i].attachmentName);
    return true;
}

bool Skeleton::setAttachment(int slotIndex, const std::string& attachmentName) {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(_slots.size())) return false;
    Slot& slot = _slots[slotIndex];
    // The name is kept even when nothing is found for it, so a later setSkin can still find its
    // attachment.
    slot.attachmentName = attachmentName;
    const Attachment* shown = attachmentName.empty() ? nullptr : getAttachment(slotIndex, attachmentName);
    // The deform and sequence frame belong to the attachment shown; setting the same one again
    // keeps them.
    if (shown != slot.attachment) {
        slot.deform.clear();
        slot.sequenceIndex = -1;
    }
    slot.attachment = shown;
    // Clearing a slot with an empty name counts as success; a name that finds nothing returns
    // false, though the slot has been emptied.
    return attachmentName.empty() || slot.attachment;
}

const Attachment* Skeleton::getAttachment(int slotIndex, const std::string& attachmentName) const {
    if (_skin)
        if (const Attachment* found = _skin->getAttachment(slotIndex, attachmentName)) return found;
    return _data->defaultSkin ? _data->defaultSkin->getAttachment(slotIndex, attachmentName) : nullptr;
}

}  // namespace eng
