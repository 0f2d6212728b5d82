// A named set of attachments keyed by (slot index, attachment name). Skeleton data owns its skins; immutable
// after loading and shared by every skeleton made from that data.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "eng/skeleton/Attachment.h"

namespace eng {

class Skin {
public:
    explicit Skin(std::string name) : _name(std::move(name)) {}

    const std::string& getName() const { return _name; }
    // Replaces an attachment already stored under the same key.
    void setAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment);
    const Attachment* getAttachment(int slotIndex, const std::string& name) const;
    // The attachment itself, for the loader to finish it (linked meshes).
    Attachment* findAttachment(int slotIndex, const std::string& name);
    size_t size() const { return _attachments.size(); }

private:
    std::string _name;
    std::map<std::pair<int, std::string>, std::unique_ptr<Attachment>> _attachments;
};

}  // namespace eng
