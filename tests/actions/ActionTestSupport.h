#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/ActionInterval.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"
#include "tests/support/DirectorFixture.h"

namespace testsupport {

// An interval action that records every progress value it is given and can run a hook from
// inside its step.
class Probe : public engine::ActionInterval {
public:
    static Probe* create(float duration, std::vector<float>* progress = nullptr)
    {
        auto* probe = new Probe();
        probe->initWithDuration(duration);
        probe->progress_ = progress;
        probe->autorelease();
        return probe;
    }
    Probe* clone() const override { return create(duration_, progress_); }
    void update(float progress) override
    {
        if (progress_ != nullptr) {
            progress_->push_back(progress);
        }
        if (onUpdate) {
            onUpdate(progress);
        }
    }

    std::function<void(float)> onUpdate;

private:
    std::vector<float>* progress_ = nullptr;
};

// A node that runs a hook from its destructor.
class TestNode : public engine::Node {
public:
    static TestNode* create()
    {
        auto* node = new TestNode();
        node->init();
        node->autorelease();
        return node;
    }
    ~TestNode() override
    {
        if (onDestroy) {
            onDestroy();
        }
    }

    std::function<void()> onDestroy;
};

// The director's action manager and one node kept across frames; the manager is stepped by
// hand.
class ActionFixture : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        manager = director->getActionManager();
        node = engine::Node::create();
        node->retain();
    }
    void TearDown() override
    {
        manager->removeAllActions();
        node->release();
        DirectorFixture::TearDown();
    }

    engine::ActionManager* manager = nullptr;
    engine::Node* node = nullptr;
};

}  // namespace testsupport
