#pragma once

#include <unordered_map>

namespace engine {

class GLProgram;
class GLProgramState;

// Exactly one program state per program; the cache holds one reference to each.
class GLProgramStateCache {
public:
    static GLProgramStateCache* getInstance();
    static void destroyInstance();

    GLProgramState* getGLProgramState(GLProgram* program);
    void removeAllGLProgramState();

private:
    GLProgramStateCache();
    ~GLProgramStateCache();

    std::unordered_map<GLProgram*, GLProgramState*> states_;  // each retained
};

}  // namespace engine
