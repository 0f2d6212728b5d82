#include "eng/skeleton/Skin.h"

namespace eng {

void Skin::setAttachment(int slotIndex, const std::string& name, std::unique_ptr<RegionAttachment> attachment) {
    _attachments[{slotIndex, name}] = std::move(attachment);
}

const RegionAttachment* Skin::getAttachment(int slotIndex, const std::string& name) const {
    auto it = _attachments.find({slotIndex, name});
    return it == _attachments.end() ? nullptr : it->second.get();
}

}  // namespace eng
