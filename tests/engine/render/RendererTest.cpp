/*
 * Checks how the renderer sorts, merges and splits drawing commands before they reach a backend.
 * Commands are queued with a z and drawing state, then render plays them into a recording backend
 * whose call list and vertex positions are compared with the expected ones. Each shape carries its
 * own x on all its vertices, so a batch shows which shapes it holds and in which order. Rendering
 * empties the queue, so one renderer can be filled again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/render/RenderBackend.h"
#include "eng/render/Renderer.h"
#include "eng/scene/Texture2D.h"

using namespace eng;

namespace {

// Records what reaches the backend: one line per call, and the first vertex's x of each batch.
struct RecordingBackend : RenderBackend {
    std::vector<std::string> calls;
    std::vector<std::vector<float>> batches;  // x of every vertex, in index order
    void beginFrame(const Color4B&) override { calls.push_back("begin"); }
    void drawTriangles(Texture2D* texture, const BlendFunc& blend, GrayMode gray, const Vertex* vertices,
                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) override {
        // Three indices make a triangle, so a single quad is recorded as "draw 2".
        calls.push_back("draw " + std::to_string(indexCount / 3) + (gray == GrayMode::On ? " grey" : "") +
                        (blend == BlendFunc::ADDITIVE ? " add" : ""));
        std::vector<float> xs;
        for (uint32_t i = 0; i < indexCount; ++i) {
            // Merged shapes need their indices shifted to the batch's own vertices; an index out
            // of range here means the shift went wrong.
            EXPECT_LT(indices[i], vertexCount);
            xs.push_back(vertices[indices[i]].position.x);
        }
        batches.push_back(xs);
        (void)texture;
    }
    void setScissor(const Rect* rect) override { calls.push_back(rect ? "clip" : "unclip"); }
    void endFrame() override { calls.push_back("end"); }
    Size getTargetSize() const override { return {}; }
};

void quad(Renderer& r, float z, Texture2D* t, float x, const BlendFunc& blend = BlendFunc::ALPHA_PREMULTIPLIED,
          GrayMode gray = GrayMode::Off) {
    Vertex* v = r.addQuadVertices(z, t, blend, gray);
    // All four corners get the same x as a label. A quad is drawn with six indices, so its label
    // appears six times in a batch.
    for (int i = 0; i < 4; ++i) v[i].position = {x, 0};
}

TEST(Renderer, SortsByGlobalZKeepingTreeOrderAndBatchesSharedState) {
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    RefPtr<Texture2D> a(Texture2D::createWithPixels(px.data(), 4, 4, true));
    RefPtr<Texture2D> b(Texture2D::createWithPixels(px.data(), 4, 4, true));
    Renderer r;
    // Quads 1 and 3 end up side by side once quad 2 moves behind everything at z 0, and merge into
    // "draw 4". Quads 4, 5 and 6 each change texture, blend or grey mode and stay apart. Quad 2
    // and the triangle close the frame as "draw 3".
    quad(r, 0, a, 1);
    quad(r, 5, a, 2);  // drawn last
    quad(r, 0, a, 3);
    quad(r, 0, b, 4);  // new texture: new batch
    quad(r, 0, b, 5, BlendFunc::ADDITIVE);
    quad(r, 0, b, 6, BlendFunc::ADDITIVE, GrayMode::On);
    const uint16_t tri[3] = {0, 1, 2};
    Vertex three[3];
    for (Vertex& v : three) v.position = {7, 0};
    r.addTriangles(5, a, BlendFunc::ALPHA_PREMULTIPLIED, three, 3, tri, 3);  // joins the z 5 quad
    RecordingBackend backend;
    r.render(backend, Color4B::BLACK);
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"begin", "draw 4", "draw 2", "draw 2 add", "draw 2 grey add",
                                                       "draw 3", "end"}));
    ASSERT_EQ(backend.batches.size(), 5u);
    EXPECT_EQ(backend.batches[0], (std::vector<float>{1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(backend.batches[4], (std::vector<float>{2, 2, 2, 2, 2, 2, 7, 7, 7}));
    EXPECT_EQ(r.getCommandCount(), 0u) << "render empties the list";
}

TEST(Renderer, ScissorsAndCustomCommandsSplitBatchesInOrder) {
    std::vector<uint8_t> px(16, 255);
    RefPtr<Texture2D> t(Texture2D::createWithPixels(px.data(), 2, 2, true));
    Renderer r;
    std::vector<std::string> order;
    quad(r, 0, t, 1);
    r.pushScissor(0, Rect(0, 0, 10, 10));
    quad(r, 0, t, 2);
    // The custom command makes no backend call of its own but still separates quads 2 and 3, which
    // share texture and clip and would otherwise be one "draw 4".
    r.addCustom(0, [&](RenderBackend&) { order.push_back("custom"); });
    quad(r, 0, t, 3);
    r.popScissor(0);
    quad(r, 0, t, 4);
    r.pushScissor(0, Rect(0, 0, 5, 5));  // left open: closed at the end of the frame
    RecordingBackend backend;
    r.render(backend, Color4B::BLACK);
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"begin", "draw 2", "clip", "draw 2", "draw 2", "unclip",
                                                       "draw 2", "clip", "unclip", "end"}));
    EXPECT_EQ(order, std::vector<std::string>{"custom"});
}

TEST(Renderer, LongBatchesSplitBeforeSixteenBitIndicesOverflow) {
    std::vector<uint8_t> px(16, 255);
    RefPtr<Texture2D> t(Texture2D::createWithPixels(px.data(), 2, 2, true));
    Renderer r;
    for (int i = 0; i < 20000; ++i) quad(r, 0, t, static_cast<float>(i));  // 80000 vertices
    RecordingBackend backend;
    r.render(backend, Color4B::BLACK);
    ASSERT_EQ(backend.batches.size(), 2u);
    EXPECT_EQ(backend.batches[0].size() + backend.batches[1].size(), 120000u);
    // Six indices a quad turn the size of the first batch into its number of quads, which is also
    // the label of the next quad. If the first held 16384 quads, the second would have to start at
    // 16384, so nothing is lost or repeated at the split.
    EXPECT_EQ(backend.batches[1].front(), static_cast<float>(backend.batches[0].size() / 6));
}

// Fills a room with `n` vertices at x and a fan of triangles over them.
void room(Renderer& r, float z, Texture2D* t, float x, uint32_t n,
          const BlendFunc& blend = BlendFunc::ALPHA_PREMULTIPLIED) {
    // A fan over n vertices has n - 2 triangles.
    Renderer::TriangleRoom room = r.appendTriangles(z, t, blend, n, (n - 2) * 3);
    ASSERT_NE(room.vertices, nullptr);
    for (uint32_t i = 0; i < n; ++i) room.vertices[i].position = {x, 0};
    // Each triangle joins the first vertex to two neighbours: four vertices give 0, 1, 2 and 0, 2,
    // 3. The base is added because the room may lie behind earlier ones in the same command.
    for (uint32_t i = 0; i + 2 < n; ++i)
        for (uint32_t k = 0; k < 3; ++k) room.indices[i * 3 + k] = static_cast<uint16_t>(room.base + (k ? i + k : 0));
}

TEST(Renderer, AppendedTrianglesGrowTheLastCommandWhileTheStateHolds) {
    std::vector<uint8_t> px(16, 255);
    RefPtr<Texture2D> a(Texture2D::createWithPixels(px.data(), 2, 2, true));
    RefPtr<Texture2D> b(Texture2D::createWithPixels(px.data(), 2, 2, true));
    Renderer r;
    room(r, 0, a, 1, 3);
    room(r, 0, a, 2, 4);  // joins
    room(r, 0, b, 3, 3);  // new texture
    room(r, 0, b, 4, 3, BlendFunc::ADDITIVE);
    quad(r, 0, b, 5, BlendFunc::ADDITIVE);
    room(r, 0, b, 6, 3, BlendFunc::ADDITIVE);  // after a quad: a command of its own, batched with it
    room(r, 1, b, 7, 3, BlendFunc::ADDITIVE);  // another z
    // The first two rooms share a command, and the other four rooms and the quad... add one each.
    EXPECT_EQ(r.getCommandCount(), 6u);
    RecordingBackend backend;
    r.render(backend, Color4B::BLACK);
    // Batches are formed across commands: the last four differ in kind or z but not in state, so
    // they merge into 1 + 2 + 1 + 1 = 5 triangles.
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"begin", "draw 3", "draw 1", "draw 5 add", "end"}));
    ASSERT_EQ(backend.batches.size(), 3u);
    EXPECT_EQ(backend.batches[0], (std::vector<float>{1, 1, 1, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(backend.batches[2], (std::vector<float>{4, 4, 4, 5, 5, 5, 5, 5, 5, 6, 6, 6, 7, 7, 7}));

    // Rooms past 16-bit indices start a new command; one that could never fit is refused.
    for (int i = 0; i < 3; ++i) room(r, 0, a, static_cast<float>(i), 30000);
    // Two rooms fill 60000 vertices of one command; a third would make 90000, beyond what 16-bit
    // indices reach, so it opens the second.
    EXPECT_EQ(r.getCommandCount(), 2u);
    EXPECT_EQ(r.appendTriangles(0, a, BlendFunc::ALPHA_PREMULTIPLIED, 70000, 3).vertices, nullptr);
    EXPECT_EQ(r.appendTriangles(0, a, BlendFunc::ALPHA_PREMULTIPLIED, 0, 0).vertices, nullptr);
    // Forgets the calls and batches of the first frame, so that the counts below cover the second
    // alone.
    backend = {};
    r.render(backend, Color4B::BLACK);
    ASSERT_EQ(backend.batches.size(), 2u);
    EXPECT_EQ(backend.batches[0].size(), 2u * 29998 * 3);
    // The second batch starts with the label of the third room, which shows that the split falls
    // between rooms and not inside one.
    EXPECT_EQ(backend.batches[1].front(), 2.f);
}

TEST(Renderer, TrianglesWithIndicesPastTheirVerticesAreDropped) {
    Renderer r;
    Vertex three[3];
    // Three vertices allow indices 0 to 2, so 3 is one too many and the whole call is dropped, not
    // just the bad corner.
    const uint16_t bad[3] = {0, 1, 3};
    r.addTriangles(0, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, three, 3, bad, 3);
    EXPECT_EQ(r.getCommandCount(), 0u);
    RecordingBackend backend;
    r.render(backend, Color4B::BLACK);
    // A frame with nothing to draw is still begun and ended.
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"begin", "end"}));
}

}  // namespace
