/*
 * Each lifecycle call on a TracingNode appends "name:event" to a vector the test owns, then runs
 * the engine Node's own handling, so several nodes sharing one vector show the order of their
 * calls. A draw appends only the bare name and renders nothing. An update is counted rather than
 * recorded.
 */
#include "tests/scene/SceneTestSupport.h"

#include <new>

namespace scenetest {

TracingNode* TracingNode::create(const std::string& name, std::vector<std::string>* trace)
{
    auto* node = new (std::nothrow) TracingNode();
    node->name = name;
    node->trace = trace;
    // Also gives the engine node the same name.
    node->setName(name);
    node->autorelease();
    return node;
}

void TracingNode::onEnter()
{
    trace->push_back(name + ":enter");
    Node::onEnter();
}

void TracingNode::onEnterTransitionDidFinish()
{
    trace->push_back(name + ":finish");
    Node::onEnterTransitionDidFinish();
}

void TracingNode::onExitTransitionDidStart()
{
    trace->push_back(name + ":exitStart");
    Node::onExitTransitionDidStart();
}

void TracingNode::onExit()
{
    trace->push_back(name + ":exit");
    Node::onExit();
}

void TracingNode::cleanup()
{
    trace->push_back(name + ":cleanup");
    Node::cleanup();
}

void TracingNode::draw(engine::Renderer* /*renderer*/, const engine::Mat4& /*transform*/,
                       uint32_t /*flags*/)
{
    // No suffix here, so draw entries can be told apart from lifecycle entries.
    trace->push_back(name);
}

void TracingNode::update(float delta)
{
    // Lets a test check that updates ran and how often, without adding to the trace.
    ++updates;
    Node::update(delta);
}

}  // namespace scenetest
