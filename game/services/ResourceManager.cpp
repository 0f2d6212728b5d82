#include "services/ResourceManager.h"

#include "data/MultiThreadTask.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "eng/scene/TextureCache.h"
#include "net/SuperManager.h"
#include "services/SkeletonGroup.h"

ResourceManager* ResourceManager::getInstance() {
    // The application's manager is also the resource-pack downloader with its worker.
    static ResourceManager* instance = new ResourceManager(dynamic_cast<MultiThreadTask*>(SuperManager::getInstance()));
    return instance;
}

ResourceManager::ResourceManager(MultiThreadTask* worker) : _worker(worker) {
    if (!_worker) {
        _ownWorker = std::make_unique<MultiThreadTask>();
        _worker = _ownWorker.get();
    }
}

ResourceManager::~ResourceManager() {
    // The worker ends first: no job of this manager may outlive it.
    _ownWorker.reset();
    for (auto& [name, group] : _groups) group->release();
    for (SkeletonGroup* group : _retired) group->release();
}

void ResourceManager::addImage(const std::string& file) { _images.push_back(file); }

void ResourceManager::addSpine(const std::string& name, float scale) { _spines.emplace_back(name, scale); }

void ResourceManager::start(std::function<void()> onDone) {
    _onDone = std::move(onDone);
    for (size_t i = _spines.size(); i-- > 0;) {
        const std::string& name = _spines[i].first;
        // Bones are read in pixels: a group made before the game was launched again at another screen width gives
        // way to one at this width. The old one is kept, since the worker may still be reading it.
        auto cached = _groups.find(name);
        if (cached != _groups.end() && cached->second->getPixelScale() != entry::scalef(cached->second->getScale())) {
            _retired.push_back(cached->second);
            _groups.erase(cached);
        }
        if (_groups.count(name)) {
            _spines.erase(_spines.begin() + static_cast<long>(i));
            continue;
        }
        _groups[name] = new SkeletonGroup(name, _spines[i].second);
    }
    _worker->sendTask(
        [this] {
            for (const auto& spine : _spines) findPng(spine.first + ".atlas");
            _spines.clear();
        },
        [this] { nextImage(); });
}

void ResourceManager::nextImage() {
    if (_images.empty()) {
        // A list of its own, so the worker never reads the map the main thread may change; groups stay in the
        // map for the process's life, and no reference count is touched off the main thread.
        std::vector<SkeletonGroup*> pending;
        for (auto& [name, group] : _groups)
            if (!group->isLoaded()) pending.push_back(group);
        _worker->sendTask(
            [pending] {
                for (SkeletonGroup* group : pending) group->loadData();
            },
            [this] {
                std::function<void()> done = std::move(_onDone);
                if (done) done();
                reset();
            });
        return;
    }
    std::string file = _images.back();
    _images.pop_back();
    // A failed load calls back with no texture and the chain goes on.
    eng::TextureCache::getInstance()->addImageAsync(file, [this](eng::Texture2D*) { nextImage(); });
}

SkeletonGroup* ResourceManager::getSkeletonGroup(const std::string& name) const {
    auto it = _groups.find(name);
    return it == _groups.end() ? nullptr : it->second;
}

eng::SkeletonAnimation* ResourceManager::getSkeleton(const std::string& name) {
    SkeletonGroup* group = getSkeletonGroup(name);
    if (!group) return nullptr;
    group->loadData();
    return group->getAnimation();
}

void ResourceManager::findPng(const std::string& atlasFile) {
    std::string text = eng::FileUtils::getInstance()->getStringFromFile(atlasFile);
    static const std::string kPng = ".png";
    for (size_t at = text.find(kPng); at != std::string::npos; at = text.find(kPng, at + kPng.size())) {
        size_t newline = text.rfind('\n', at);
        // A page on the very first line has no newline before it and is not queued.
        if (newline == std::string::npos) continue;
        _images.push_back(text.substr(newline + 1, at + kPng.size() - newline - 1));
    }
}

void ResourceManager::reset() {
    _images.clear();
    _spines.clear();
    _onDone = nullptr;
}
