// A posable instance of skeleton data: bones, IK, transform and path constraints, slots with their colour, attachment
// and deform, the draw order and the active skin. Animations pose it; SkeletonAnimation draws it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "eng/base/Ref.h"
#include "eng/skeleton/Bone.h"
#include "eng/skeleton/IkConstraint.h"
#include "eng/skeleton/PathConstraint.h"
#include "eng/skeleton/SkeletonData.h"
#include "eng/skeleton/TransformConstraint.h"

namespace eng {

struct Slot {
    const SlotData* data = nullptr;
    Bone* bone = nullptr;
    Color4F color;
    const Attachment* attachment = nullptr;
    std::string attachmentName;
    std::vector<float> deform;  // a mesh's vertex offsets from deform keys; emptied when the attachment changes
    int sequenceIndex = -1;     // the frame sequence keys picked; -1 (also after a change of attachment): the setup one

    // The frame of the attachment shown.
    int frame() const { return sequenceIndex >= 0 ? sequenceIndex : attachment ? attachment->getSetupFrame() : 0; }
};

class Skeleton {
public:
    explicit Skeleton(SkeletonData* data);

    SkeletonData* getData() const { return _data.get(); }
    std::vector<std::unique_ptr<Bone>>& getBones() { return _bones; }
    std::vector<Slot>& getSlots() { return _slots; }
    const std::vector<Slot>& getSlots() const { return _slots; }
    const std::vector<std::unique_ptr<Bone>>& getBones() const { return _bones; }
    const std::vector<Slot*>& getDrawOrder() const { return _drawOrder; }
    // Slot indices in drawing order, or null for the setup order.
    void setDrawOrder(const std::vector<int>* slotIndices);
    std::vector<IkConstraint>& getIkConstraints() { return _ik; }
    std::vector<TransformConstraint>& getTransformConstraints() { return _transforms; }
    std::vector<PathConstraint>& getPathConstraints() { return _paths; }

    Bone* findBone(const std::string& name) const;
    Slot* findSlot(const std::string& name);

    // Bones parent first, then each constraint in order with the bones below the ones it moved.
    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    // The named skin, or none with an empty name; attachments shown by name are looked up again in it
    // (then in the default skin). False, and nothing changes, when there is no skin of that name.
    bool setSkin(const std::string& skinName);
    const Skin* getSkin() const { return _skin; }
    // Shows the named attachment in the slot (empty name hides it). False when neither skin has it; the slot
    // then shows nothing until a skin that has it is set.
    bool setAttachment(int slotIndex, const std::string& attachmentName);
    const Attachment* getAttachment(int slotIndex, const std::string& attachmentName) const;

    Color4F color;

private:
    RefPtr<SkeletonData> _data;
    std::vector<std::unique_ptr<Bone>> _bones;
    std::vector<Slot> _slots;
    std::vector<Slot*> _drawOrder;
    void updateBelow(const std::vector<Bone*>& moved);

    std::vector<IkConstraint> _ik;
    std::vector<TransformConstraint> _transforms;
    std::vector<PathConstraint> _paths;
    std::vector<uint8_t> _moved;  // scratch of updateWorldTransform
    const Skin* _skin = nullptr;
};

}  // namespace eng
