/*
 * Works through a list of image files with one asynchronous load in flight at a time. execute()
 * queues the first next(); each finished load calls next() again, which drops the front file,
 * reports progress and requests the new front. An empty list ends the run with the done callback
 * and leave(), while abort() leaves early.
 */
#include "ui/NvLoading.h"

#include "data/entry.h"
#include "eng/base/Director.h"
#include "eng/scene/TextureCache.h"

NvLoading* NvLoading::create() { return eng::autoreleased(new NvLoading()); }

NvLoading* NvLoading::add(const std::string& file) {
    _files.push_back(file);
    _total = 0;
    return this;
}

void NvLoading::reset() {
    _files.clear();
    _loaded = 0;
    _total = 0;
    _firstStep = true;
}

NvLoading* NvLoading::setListener(Listener* listener) {
    _listener = listener;
    return this;
}

NvLoading* NvLoading::setOnDone(std::function<void()> onDone) {
    _onDone = std::move(onDone);
    return this;
}

NvLoading* NvLoading::setOnProgress(Progress onProgress) {
    _onProgress = std::move(onProgress);
    return this;
}

void NvLoading::execute() {
    // The queued function holds a reference, so the task survives a caller that lets go of it
    // before the function runs.
    eng::RefPtr<NvLoading> self(this);
    eng::Director::getInstance()->performFunctionInMainThread([self] {
        self->updateTotal();
        self->next(nullptr);
    });
}

void NvLoading::abort() {
    if (!_files.empty()) {
        eng::TextureCache::getInstance()->unbindImageAsync(_files.front());
        _files.clear();
    }
    // Also turns away a first step that execute() has queued but that has not run yet.
    _aborted = true;
    leave();
}

void NvLoading::updateTotal() {
    _total = 0;
    for (const std::string& file : _files) _total += entry::getFileSize(file);
}

void NvLoading::next(eng::Texture2D*) {
    if (_aborted) return;
    // The first call has no finished load behind it, so it counts nothing. Files of 100 and 300
    // bytes report 0, 100 and 400 of 400, then done.
    if (!_firstStep && !_files.empty()) {
        _loaded += entry::getFileSize(_files.front());
        _files.erase(_files.begin());
    }
    _firstStep = false;
    if (_total == 0) updateTotal();
    if (_onProgress) _onProgress(_loaded, _total);
    if (_files.empty()) {
        // Kept alive through the report: leaving the screen may drop the last reference.
        eng::RefPtr<NvLoading> self(this);
        if (_onDone) _onDone();
        leave();
        return;
    }
    eng::RefPtr<NvLoading> self(this);
    eng::TextureCache::getInstance()->addImageAsync(_files.front(),
                                                    [self](eng::Texture2D* texture) { self->next(texture); });
}

void NvLoading::leave() {
    // Cleared before the call, so an abort() inside the done callback, followed by the leave() in
    // next(), tells the screen once. No member is used after the call, which may release the task.
    Listener* listener = _listener;
    _listener = nullptr;
    if (listener) listener->removeLoadingTask(this);
}
