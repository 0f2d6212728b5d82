// Preloads what the board needs before a game: images one by one through the texture cache's asynchronous
// loads, and skeletal animations, whose atlases are scanned for page images and whose data is parsed on the
// resource-pack worker; then calls back. Keeps one SkeletonGroup per animation name for the process's life (per
// screen width, as the game may be launched again at another).
// Main thread only; the worker touches the image list only while the main thread waits for its job.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "eng/base/Ref.h"

namespace eng {
class SkeletonAnimation;
}
class MultiThreadTask;
class SkeletonGroup;

class ResourceManager : public eng::Ref {
public:
    // Created on first use, on the central manager's resource-pack worker.
    static ResourceManager* getInstance();

    // `worker` runs the atlas scans and the parsing (not owned); null: a worker of its own.
    explicit ResourceManager(MultiThreadTask* worker);
    ~ResourceManager() override;

    void addImage(const std::string& file);
    void addSpine(const std::string& name, float scale);
    // Loads everything queued, then `onDone` on the main thread, and empties the queues.
    void start(std::function<void()> onDone);
    SkeletonGroup* getSkeletonGroup(const std::string& name) const;
    // A new node of that animation (autoreleased); null when the name was never added or its data is missing.
    eng::SkeletonAnimation* getSkeleton(const std::string& name);
    // Queues the page images named in the atlas: each ".png" with the text back to the newline before it.
    void findPng(const std::string& atlasFile);
    void reset();

    const std::vector<std::string>& getImages() const { return _images; }
    const std::vector<std::pair<std::string, float>>& getSpines() const { return _spines; }

private:
    void nextImage();

    MultiThreadTask* _worker;
    std::unique_ptr<MultiThreadTask> _ownWorker;
    std::vector<std::string> _images;
    std::vector<std::pair<std::string, float>> _spines;
    std::map<std::string, SkeletonGroup*> _groups;
    // Groups made at an earlier screen width, kept for the rest of the process.
    std::vector<SkeletonGroup*> _retired;
    std::function<void()> _onDone;
};
