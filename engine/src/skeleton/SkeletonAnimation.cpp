/*
 * Plays a skeleton's animations inside a scene node and draws the result slot by slot. Each update
 * advances the AnimationState, applies it to the Skeleton, refreshes the world transforms and only
 * then dispatches events; draw reuses that pose, or applies the state itself when an animation was
 * set since. Drawing and bounds share slotGeometry, which finds what a slot shows, and
 * slotVertices, which places it. A clipping slot switches on the one shared _clipper until its end
 * slot has passed. Both create methods end in initWithData, which must succeed before anything
 * else is called.
 */
#include "eng/skeleton/SkeletonAnimation.h"

#include <algorithm>

#include "eng/base/AssetWatch.h"
#include "eng/render/Renderer.h"
#include "eng/skeleton/ClippingAttachment.h"
#include "eng/skeleton/MeshAttachment.h"
#include "eng/skeleton/RegionAttachment.h"
#include "eng/skeleton/SkeletonJson.h"

namespace eng {

namespace {

BlendFunc blendFor(SkeletonBlend blend) {
    // Colours are premultiplied, so every mode keeps One (or DstColor) as the source factor.
    switch (blend) {
        case SkeletonBlend::Additive:
            return {BlendFactor::One, BlendFactor::One};
        case SkeletonBlend::Multiply:
            // The result is s * d + d * (1 - a). Where the source is fully transparent, s and a
            // are both 0 and the destination stays as it was.
            return {BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha};
        case SkeletonBlend::Screen:
            return {BlendFactor::One, BlendFactor::OneMinusSrcColor};
        case SkeletonBlend::Normal:
            break;
    }
    return BlendFunc::ALPHA_PREMULTIPLIED;
}

// Two triangles sharing the diagonal from corner 0 to corner 2, for a region's four corners.
// Geometry only points at this table, so it has to outlive the calls that use it.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

}  // namespace

// Geometry receives pointers, not copies, so it is good only while the attachment lives. False
// means nothing to draw: no attachment, no region for the current frame, or a mesh without
// triangles. Callers test it before slotVertices, which dereferences the attachment unchecked.
inline bool SkeletonAnimation::slotGeometry(const Slot& slot, Geometry& geometry) const {
    const Attachment* attachment = slot.attachment;
    const int frame = slot.frame();
    if (!attachment || !attachment->getRegion(frame)) return false;
    if (attachment->getType() == Attachment::Type::Region) {
        geometry = {static_cast<const RegionAttachment*>(attachment)->getUVs(frame), kQuadIndices, 6, 4};
        return true;
    }
    const auto& mesh = *static_cast<const MeshAttachment*>(attachment);
    if (mesh.triangles.empty()) return false;
    geometry = {mesh.getUVs(frame).data(), mesh.triangles.data(), static_cast<uint32_t>(mesh.triangles.size()),
                static_cast<uint32_t>(mesh.getVertexCount())};
    return true;
}

// Writes one position per vertex, stride bytes apart, so the same code fills a plain Vec2 array or
// the position field of a Vertex array. out needs room for the vertexCount that slotGeometry gave.
void SkeletonAnimation::slotVertices(const Slot& slot, Vec2* out, size_t stride, const AffineTransform& to) const {
    if (slot.attachment->getType() == Attachment::Type::Region)
        static_cast<const RegionAttachment*>(slot.attachment)
            ->computeWorldVertices(*slot.bone, out, stride, to, slot.frame());
    else
        static_cast<const MeshAttachment*>(slot.attachment)->computeWorldVertices(*_skeleton, slot, out, stride, to);
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data) {
    auto* node = new SkeletonAnimation();
    return created(node, node->initWithData(data));
}

SkeletonAnimation* SkeletonAnimation::createWithFiles(const std::string& jsonFile, const std::string& atlasFile,
                                                      float scale) {
    RefPtr<Atlas> atlas(Atlas::createFromFile(atlasFile));
    if (!atlas) return nullptr;
    // The RefPtr holds a reference of its own, so the one that came with creation is given back
    // here; the atlas then lives as long as its holders. The data below is treated the same way.
    atlas->release();
    SkeletonJson json(atlas, scale);
    RefPtr<SkeletonData> data(json.readSkeletonDataFile(jsonFile));
    if (!data) return nullptr;
    data->release();
    return createWithData(data);
}

bool SkeletonAnimation::initWithData(SkeletonData* data) {
    if (!data || !Node::init()) return false;
    _skeleton = std::make_unique<Skeleton>(data);
    _state = std::make_unique<AnimationState>(data);
    return true;
}

// Scheduled on every entry, since removal with cleanup drops the update and pooled nodes come back.
void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    TrackEntry* entry = _state->setAnimation(trackIndex, name, loop);
    assetwatch::asked(assetwatch::Kind::Animation, name, entry != nullptr);
    // Only an animation that was found makes the pose stale, and a mark already set is kept. It
    // lets draw pose the skeleton when it comes before the next update, which would otherwise show
    // the old pose for a frame.
    _poseStale = _poseStale || entry;
    return entry;
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    TrackEntry* entry = _state->addAnimation(trackIndex, name, loop, delay);
    assetwatch::asked(assetwatch::Kind::Animation, name, entry != nullptr);
    _poseStale = _poseStale || entry;
    return entry;
}

void SkeletonAnimation::setToSetupPose() {
    _skeleton->setToSetupPose();
    // World transforms are derived from the local ones just reset, and would keep the old pose
    // until the next update without this.
    _skeleton->updateWorldTransform();
}

void SkeletonAnimation::setBonesToSetupPose() {
    _skeleton->setBonesToSetupPose();
    _skeleton->updateWorldTransform();
}

void SkeletonAnimation::setSlotsToSetupPose() { _skeleton->setSlotsToSetupPose(); }

bool SkeletonAnimation::setSkin(const std::string& skinName) {
    const bool found = _skeleton->setSkin(skinName);
    assetwatch::asked(assetwatch::Kind::Skin, skinName, found);
    return found;
}

void SkeletonAnimation::setTrackEventListener(TrackEntry* entry, SkeletonEventListener listener) {
    if (entry) entry->setEventListener(std::move(listener));
}

void SkeletonAnimation::setTrackCompleteListener(TrackEntry* entry, CompleteListener listener) {
    if (entry) entry->setCompleteListener(std::move(listener));
}

void SkeletonAnimation::update(float dt) {
    // A listener may remove this node from its parent; stay alive until the dispatch is over.
    RefPtr<SkeletonAnimation> keep(this);
    _state->update(dt);
    _state->apply(*_skeleton);
    _skeleton->updateWorldTransform();
    // The pose is finished and the mark cleared before events go out. Listeners thus see current
    // bones, and one that calls setAnimation sets _poseStale again, which clearing it afterwards
    // would lose.
    _poseStale = false;
    _state->dispatchEvents();
}

// Measures the pose last applied, in the node's own space because of the identity transform.
// Clipping masks and colours play no part, so cut off or fully transparent slots still count.
// Points (-2, 1) and (4, 5) alone give a rectangle at (-2, 1) sized 6 by 4; no slot with geometry
// gives Rect::ZERO.
Rect SkeletonAnimation::getSkeletonBounds() const {
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<Vec2> points;
    Geometry geometry;
    for (const Slot* slot : _skeleton->getDrawOrder()) {
        if (!slotGeometry(*slot, geometry)) continue;
        points.resize(geometry.vertexCount);
        slotVertices(*slot, points.data(), sizeof(Vec2), AffineTransform::IDENTITY);
        for (const Vec2& p : points) {
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect::ZERO;
}

void SkeletonAnimation::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (_poseStale) {
        // Posing does not move time, so no event fires here.
        _state->apply(*_skeleton);
        _skeleton->updateWorldTransform();
        _poseStale = false;
    }
    const Color3B& tint = getDisplayedColor();
    float opacity = getDisplayedOpacity() / 255.f;
    const Color4F& skin = _skeleton->color;
    Geometry geometry;
    auto drawSlot = [&](const Slot* slot) {
        const Attachment* attachment = slot->attachment;
        const AtlasRegion* region = attachment ? attachment->getRegion(slot->frame()) : nullptr;
        if (!region) return;
        Texture2D* texture = Atlas::getTexture(*region->page);
        if (!texture) return;  // a missing page leaves its parts out
        const Color4F& c = slot->color;
        const Color4F& ac = attachment->color;
        float a = skin.a * c.a * ac.a * opacity;
        // Checked before any geometry work. The loop below still runs its clip end test after this
        // return, so an invisible end slot closes its mask.
        if (a <= 0.f) return;
        // Premultiplied vertex colour.
        Color4B color(toByte(skin.r * c.r * ac.r * tint.r / 255.f * a),
                      toByte(skin.g * c.g * ac.g * tint.g / 255.f * a),
                      toByte(skin.b * c.b * ac.b * tint.b / 255.f * a), toByte(a));
        if (!slotGeometry(*slot, geometry)) return;
        BlendFunc blend = blendFor(slot->data->blend);
        // Locals: byte stores into the vertices may alias anything the loop reads.
        const Vec2* uvs = geometry.uvs;
        const uint16_t* indices = geometry.indices;
        const uint32_t vertexCount = geometry.vertexCount, indexCount = geometry.indexCount;
        auto fill = [&](Vertex* out) {
            if (slot->attachment->getType() != Attachment::Type::Region) {
                static_cast<const MeshAttachment*>(slot->attachment)
                    ->computeDrawVertices(*_skeleton, *slot, out, uvs, color, transform);
                return;
            }
            slotVertices(*slot, &out->position, sizeof(Vertex), transform);
            for (uint32_t i = 0; i < vertexCount; ++i) {
                out[i].color = color;
                out[i].texCoord = uvs[i];
            }
        };
        if (!_clipper.isActive()) {
            // Straight into the frame's arena, joined to the slots before it that share page and blend.
            Renderer::TriangleRoom room =
                renderer->appendTriangles(getGlobalZOrder(), texture, blend, vertexCount, indexCount);
            if (!room.vertices) return;
            fill(room.vertices);
            // Indices are relative to the slot, while the batch may hold other vertices before it:
            // with base 100 a quad becomes 100, 101, 102, 102, 103, 100.
            for (uint32_t i = 0; i < indexCount; ++i) room.indices[i] = static_cast<uint16_t>(room.base + indices[i]);
            return;
        }
        // What is left inside the mask is drawn in place of the slot's vertices; only a slot across the mask's
        // edge is cut.
        _vertices.resize(vertexCount);
        // The clipper has to read positions back and may change the vertex count, so the slot goes
        // through a scratch buffer before any room is asked for.
        fill(_vertices.data());
        auto append = [&](const Vertex* kept, uint32_t keptCount, const uint16_t* keptIndices,
                          uint32_t keptIndexCount) {
            if (keptIndexCount == 0) return;
            Renderer::TriangleRoom room =
                renderer->appendTriangles(getGlobalZOrder(), texture, blend, keptCount, keptIndexCount);
            if (!room.vertices) return;
            std::copy(kept, kept + keptCount, room.vertices);
            for (uint32_t i = 0; i < keptIndexCount; ++i)
                room.indices[i] = static_cast<uint16_t>(room.base + keptIndices[i]);
        };
        switch (_clipper.cover(_vertices.data(), vertexCount)) {
            case SkeletonClipper::Cover::Outside:
                return;
            case SkeletonClipper::Cover::Inside:
                append(_vertices.data(), vertexCount, indices, indexCount);
                return;
            case SkeletonClipper::Cover::Across:
                _clipper.clip(_vertices.data(), indices, indexCount);
                append(_clipper.getVertices().data(), static_cast<uint32_t>(_clipper.getVertices().size()),
                       _clipper.getIndices().data(), static_cast<uint32_t>(_clipper.getIndices().size()));
                return;
        }
    };

    int clipEnd = -1;
    for (const Slot* slot : _skeleton->getDrawOrder()) {
        const Attachment* attachment = slot->attachment;
        if (attachment && attachment->getType() == Attachment::Type::Clipping) {
            const auto& clip = *static_cast<const ClippingAttachment*>(attachment);
            _clipPolygon.resize(clip.getVertexCount());
            clip.computeWorldVertices(*_skeleton, *slot, _clipPolygon.data(), sizeof(Vec2), transform);
            // The polygon went through the same transform as the slot vertices, so both can be
            // compared directly. A second mask replaces the first, since there is only one
            // clipper.
            _clipper.begin(_clipPolygon.data(), _clipPolygon.size());
            clipEnd = clip.endSlot;
            continue;
        }
        drawSlot(slot);
        // Tested after drawing, so the end slot itself is still masked; the call after the loop
        // closes a mask whose end slot never came.
        if (_clipper.isActive() && slot->data->index == clipEnd) _clipper.end();
    }
    _clipper.end();
}

}  // namespace eng
