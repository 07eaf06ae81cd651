/*
 * Keeps one program state per program in a process-wide cache created on first use. On a miss,
 * getGLProgramState creates and initialises a state, and the cache keeps that state's creation
 * reference. removeAllGLProgramState or the cache's destructor releases it.
 */
#include "engine/renderer/GLProgramStateCache.h"

#include <new>

#include "engine/renderer/GLProgramState.h"

namespace engine {

namespace {

GLProgramStateCache* sharedStateCache = nullptr;  // owned; created on first use

}  // namespace

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (sharedStateCache == nullptr) {
        // With nothrow new a failed allocation makes getInstance return null, and the next call
        // tries again.
        sharedStateCache = new (std::nothrow) GLProgramStateCache();
    }
    return sharedStateCache;
}

void GLProgramStateCache::destroyInstance()
{
    delete sharedStateCache;
    sharedStateCache = nullptr;
}

GLProgramStateCache::GLProgramStateCache()
{
    states_.max_load_factor(1.0f);
}

GLProgramStateCache::~GLProgramStateCache()
{
    removeAllGLProgramState();
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    auto it = states_.find(program);
    if (it != states_.end()) {
        return it->second;
    }
    auto* state = new (std::nothrow) GLProgramState();
    // A state whose init fails is deleted and nothing is stored, so a later request for the same
    // program tries again from scratch.
    if (state == nullptr || !state->init(program)) {
        delete state;
        return nullptr;
    }
    states_[program] = state;  // the creation reference becomes the cache's
    return state;
}

void GLProgramStateCache::removeAllGLProgramState()
{
    for (auto& entry : states_) {
        entry.second->release();
    }
    states_.clear();
}

}  // namespace engine
