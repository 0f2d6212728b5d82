/*
 * Stores a skin's attachments by slot index and name; the skin owns them, and storing under a
 * taken key destroys the earlier one, so pointers to it end there.
 */
#include "eng/skeleton/Skin.h"

namespace eng {

void Skin::setAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment) {
    _attachments[{slotIndex, name}] = std::move(attachment);
}

const Attachment* Skin::getAttachment(int slotIndex, const std::string& name) const {
    // The cast lets both lookups share one search, which changes nothing.
    return const_cast<Skin*>(this)->findAttachment(slotIndex, name);
}

Attachment* Skin::findAttachment(int slotIndex, const std::string& name) {
    auto it = _attachments.find({slotIndex, name});
    return it == _attachments.end() ? nullptr : it->second.get();
}

}  // namespace eng
