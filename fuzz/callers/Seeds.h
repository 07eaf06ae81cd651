#pragma once

// Hand-written scripts: each class made in the running scene, touched and drawn, and each act
// played in a hook. They seed the fuzzer's corpus (written at build time by the seed maker)
// and a test replays each of them: they pass on the engine as it is, so the smoke run and the
// test stay green while the fuzzer's findings wait for their mends.

#include <string>
#include <utility>
#include <vector>

#include "fuzz/callers/Script.h"

namespace callers {
namespace seeds {

inline Ref named(int number)
{
    Ref ref;
    ref.form = Ref::Form::Named;
    ref.named = number;
    return ref;
}
inline Ref relative(Ref::Form form)
{
    Ref ref;
    ref.form = form;
    return ref;
}
inline Ref childOf(int number, int child)
{
    Ref ref = named(number);
    ref.form = Ref::Form::NamedChild;
    ref.child = child;
    return ref;
}
inline const Ref kScene = named(0);
inline const Ref kSelf = relative(Ref::Form::Self);
inline const Ref kParent = relative(Ref::Form::Parent);
inline const Ref kSibling = relative(Ref::Form::Sibling);
inline const Ref kChild = relative(Ref::Form::Child);

inline Step step(Op op, Ref a = Ref(), int x = 0, int y = 0, int z = 0)
{
    Step made;
    made.op = op;
    made.a = a;
    made.x = x;
    made.y = y;
    made.z = z;
    return made;
}
inline Step make(Kind kind, Ref into, int z = 0, int argument = 0)
{
    Step made = step(Op::Make, into, z, argument);
    made.kind = kind;
    return made;
}
inline Step add(Ref child, Ref parent, int z = 0, bool asProtected = false)
{
    Step made = step(Op::Add, child, z, asProtected ? 1 : 0);
    made.b = parent;
    return made;
}
inline Step frames(int count, bool longFrames = false)
{
    return step(Op::Frames, Ref(), count, longFrames ? 1 : 0);
}
// A touch at view point (x, y): began, moved, ended or cancelled (0 to 3).
inline Step touch(int phase, int x, int y)
{
    return step(Op::Touch, Ref(), phase, x * 256 / 320, y * 256 / 480);
}
inline Step arm(Ref target, Hook hook, bool after, const Step& act, int times = 1)
{
    Step made = step(Op::Arm, target);
    made.hook = hook;
    made.after = after;
    made.times = times;
    made.act = std::make_shared<Step>(act);
    return made;
}
inline Step removeSelf(bool cleanup = true)
{
    return step(Op::Remove, kSelf, cleanup ? 0 : 1);
}

inline Script script(std::vector<Step> steps)
{
    Script made;
    made.steps = std::move(steps);
    return made;
}

// A tap at the centre of the view, where the made nodes sit.
inline std::vector<Step> tapCentre()
{
    return {touch(0, 160, 240), touch(2, 160, 240)};
}

// A drag of one finger down the view's left half (where the widgets sit, from the view's
// bottom-left corner), in three moves.
inline std::vector<Step> dragUp(int x, int fromY, int toY)
{
    const int stride = (toY - fromY) / 3;
    return {touch(0, x, fromY), touch(1, x, fromY + stride), touch(1, x, fromY + 2 * stride),
            touch(1, x, toY), touch(2, x, toY)};
}

inline void append(std::vector<Step>& steps, const std::vector<Step>& more)
{
    steps.insert(steps.end(), more.begin(), more.end());
}

// The widgets: layouts of every type with children and focus moved every way among them;
// lists, pages and tables whose callbacks push and remove items and reload; an edit box whose
// delegate lets its editor go; scroll views dragged through one another.
inline void widgetSeeds(std::vector<std::pair<std::string, Script>>& list)
{
    for (int type = 0; type < 4; ++type) {
        std::vector<Step> steps = {make(Kind::Layout, kScene, 0, type << 3),
                                   step(Op::Use, named(1), 1, 0), step(Op::Use, named(1), 1, 1),
                                   make(Kind::Layout, named(1), 0, ((type + 1) % 4) << 3),
                                   frames(1), step(Op::Focus, childOf(1, 0), 0)};
        for (int direction = 1; direction <= 4; ++direction) {
            steps.push_back(step(Op::Focus, childOf(1, 0), direction));
            steps.push_back(step(Op::Focus, named(1), direction));
        }
        steps.push_back(arm(named(2), Hook::Focus, true, removeSelf()));
        steps.push_back(step(Op::Focus, childOf(1, 1), 2));
        steps.push_back(frames(1));
        list.emplace_back("widget-layout-" + std::to_string(type), script(steps));
    }
    std::vector<Step> listSteps = {
        make(Kind::ListView, kScene, 0, 1), frames(1),
        arm(named(1), Hook::WidgetEvent, false, step(Op::Use, kSelf, 0), 3),
        arm(named(1), Hook::Scroll, true, step(Op::Use, kSelf, 1, 0), 2),
        arm(named(1), Hook::Layout, false, step(Op::Use, kSelf, 2))};
    append(listSteps, dragUp(100, 460, 300));
    listSteps.push_back(frames(4, true));
    list.emplace_back("widget-list-callbacks", script(listSteps));
    std::vector<Step> pageSteps = {
        make(Kind::PageView, kScene, 0, 0), frames(1),
        arm(named(1), Hook::Scroll, false, step(Op::Use, kSelf, 1, 0)),
        arm(named(1), Hook::Touch, true, step(Op::Use, kSelf, 0), 2),
        touch(0, 150, 380), touch(1, 110, 380), touch(1, 60, 380), touch(2, 20, 380),
        frames(4, true), step(Op::Use, named(1), 2, 1), frames(2)};
    list.emplace_back("widget-page-callbacks", script(pageSteps));
    std::vector<Step> tableSteps = {
        make(Kind::TableView, kScene, 0, 8), frames(1),
        arm(named(1), Hook::DataSource, false, step(Op::Use, kSelf, 1, 3)),
        arm(named(1), Hook::TableDelegate, true, step(Op::Use, kSelf, 2, 5), 3),
        arm(named(1), Hook::Scroll, false, step(Op::Use, kSelf, 1, 9))};
    append(tableSteps, dragUp(100, 460, 320));
    tableSteps.push_back(step(Op::Use, named(1), 3, 40));
    tableSteps.push_back(frames(2));
    list.emplace_back("widget-table-callbacks", script(tableSteps));
    std::vector<Step> nestedSteps = {
        make(Kind::WidgetScrollView, kScene, 0, 1), make(Kind::ListView, named(1), 0, 2),
        frames(1), arm(named(2), Hook::Touch, true, step(Op::Remove, kParent, 0)),
        arm(named(1), Hook::Scroll, false, step(Op::Use, named(2), 0))};
    append(nestedSteps, dragUp(50, 470, 330));
    nestedSteps.push_back(frames(3, true));
    list.emplace_back("widget-nested-scroll", script(nestedSteps));
    // The parts each widget made, taken out of the tree (one kept by the script past its
    // widget), and the widgets used, dragged, drawn and dropped after.
    std::vector<Step> partSteps = {
        make(Kind::WidgetScrollView, kScene, 0, 1), make(Kind::PageView, kScene, 0, 0),
        make(Kind::Layout, kScene, 0, 1), frames(1),
        step(Op::Use, named(1), kTakeWidgetParts, 2), step(Op::Use, named(1), kTakeWidgetParts, 1),
        step(Op::Use, named(1), 0, 0), step(Op::Use, named(1), kTakeWidgetParts, 0),
        step(Op::Use, named(1), 1, 1), step(Op::Use, named(2), 4, 1),
        step(Op::Use, named(2), kTakeWidgetParts, 0), step(Op::Use, named(2), 0, 0),
        step(Op::Use, named(2), 2, 1), step(Op::Use, named(3), 4, 1),
        step(Op::Use, named(3), kTakeWidgetParts, 1), step(Op::Use, named(3), 4, 2)};
    append(partSteps, dragUp(50, 470, 330));
    partSteps.push_back(frames(3, true));
    partSteps.push_back(step(Op::Remove, named(1), 0));
    partSteps.push_back(frames(2));
    list.emplace_back("widget-parts-taken-out", script(partSteps));
    list.emplace_back("widget-edit-box",
                      script({make(Kind::TextEditBox, kScene), frames(1),
                              arm(named(1), Hook::EditBox, false, step(Op::Use, kSelf, 2)),
                              step(Op::Use, named(1), 0), step(Op::Use, named(1), 1),
                              arm(named(1), Hook::EditBox, true, removeSelf()),
                              step(Op::Use, named(1), 0), frames(1)}));
}

// Name and script of each seed.
// What the kept callbacks, the components, the pool and the draw walk do for a caller: an idle
// check that replaces itself while it is asked, a timer set up again from its own call, a
// component its removal adds back, an object a destructor autoreleases, a node whose drawing
// takes out the sibling drawn before it.
inline void reachSeeds(std::vector<std::pair<std::string, Script>>& list)
{
    const auto service = [](Ref target, Service asked, int argument = 0) {
        return step(Op::Service, target, static_cast<int>(asked), argument);
    };
    list.emplace_back(
        "idle-check-replaced-while-asked",
        script({make(Kind::Layer, kScene), step(Op::Time, named(1), 0),
                service(named(1), Service::IdleCheck, 0),
                arm(named(1), Hook::Update, false, service(kSelf, Service::IdleCheck, 1), 3),
                frames(3), arm(named(1), Hook::Update, true, removeSelf()), frames(2)}));
    list.emplace_back(
        "timer-set-up-from-its-own-call",
        script({make(Kind::Layer, kScene), service(named(1), Service::TimerSetUpFromItself, 1),
                arm(named(1), Hook::Update, false,
                    service(kSelf, Service::TimerSetUpFromItself, 1), 2),
                frames(4, true), arm(named(1), Hook::Update, true, removeSelf()),
                frames(2, true)}));
    list.emplace_back(
        "component-added-back-by-its-removal",
        script({make(Kind::Layer, kScene), service(named(1), Service::AddComponent, 0),
                service(named(1), Service::AddComponent, 1),
                arm(named(1), Hook::Component, false,
                    service(kSelf, Service::AddComponentBack), 2),
                service(named(1), Service::RemoveComponent, 0),
                service(named(1), Service::RemoveAllComponents), frames(1),
                arm(named(1), Hook::Component, false, removeSelf()),
                service(named(1), Service::RemoveAllComponents), frames(1)}));
    list.emplace_back(
        "destructor-autoreleases-as-the-pool-clears",
        script({make(Kind::Sprite, kScene), make(Kind::Node, named(1)),
                arm(named(1), Hook::Destroy, false, service(kSelf, Service::AutoreleaseLoose)),
                arm(named(2), Hook::Destroy, true, service(kSelf, Service::AutoreleaseLoose)),
                frames(1), step(Op::Remove, named(1), 0), frames(1),
                make(Kind::Node, kScene),
                arm(named(3), Hook::Destroy, false, service(kSelf, Service::AutoreleaseLoose))}));
    // A container whose override goes on after the base class's removal, and a child whose
    // exit takes the container out: played directly too, outside any outermost call.
    for (const auto& [container, name] : {std::pair<Kind, const char*>{Kind::Layout, "layout"},
                                          {Kind::LabelSystemFont, "label"}}) {
        for (int removal : {0, 2}) {
            list.emplace_back(
                std::string("child-exit-takes-out-its-") + name + "-" + std::to_string(removal),
                script({make(container, kScene), make(Kind::Node, named(1)), frames(1),
                        arm(named(2), Hook::Exit, true, step(Op::Remove, kParent, 0)),
                        step(Op::Remove, removal == 0 ? named(2) : named(1), removal),
                        frames(1)}));
        }
    }
    list.emplace_back(
        "drawn-node-takes-out-the-sibling-drawn-before-it",
        script({make(Kind::Node, kScene), make(Kind::Sprite, named(1), -1),
                make(Kind::Sprite, named(1), -1), make(Kind::Sprite, named(1), 1),
                make(Kind::ProtectedNode, kScene), frames(1),
                arm(named(3), Hook::Draw, false, step(Op::Remove, named(2), 0)),
                arm(named(4), Hook::Draw, true, step(Op::Remove, kSibling, 0)), frames(2)}));
}

inline std::vector<std::pair<std::string, Script>> all()
{
    std::vector<std::pair<std::string, Script>> list;
    // Every kind made into the running scene, drawn, tapped, drawn again, then taken out.
    for (int kind = 0; kind < static_cast<int>(Kind::Count); ++kind) {
        const Kind made = static_cast<Kind>(kind);
        if (made == Kind::Scene || made == Kind::TransitionFade) {
            continue;  // scenes are run, below
        }
        Ref into = kScene;
        std::vector<Step> steps;
        if (made == Kind::ScrollViewBar || made == Kind::Component) {
            steps.push_back(make(Kind::WidgetScrollView, kScene));
            into = named(1);
        }
        steps.push_back(make(made, into, 0, 1));
        steps.push_back(frames(2));
        for (const Step& each : tapCentre()) {
            steps.push_back(each);
        }
        steps.push_back(frames(2, true));
        steps.push_back(step(Op::Use, kSelf, 0, 1));
        steps.push_back(frames(1));
        steps.push_back(removeSelf());
        steps.push_back(frames(1));
        list.emplace_back(std::string("make-") + std::to_string(kind), script(steps));
    }
    // Scenes: replaced plainly, through a fade, and ended.
    list.emplace_back("scene-replace",
                      script({make(Kind::Scene, Ref()), make(Kind::Layer, named(1)),
                              step(Op::Scene, named(1), 0), frames(2),
                              step(Op::Scene, kScene, 1, 2), frames(4, true), frames(4, true)}));
    list.emplace_back("scene-end", script({make(Kind::Menu, kScene), frames(1),
                                           step(Op::End, Ref(), 1), touch(0, 100, 240)}));
    // Acts in hooks that the engine survives.
    list.emplace_back("act-exit-drops-sibling",
                      script({make(Kind::Layer, kScene), make(Kind::Sprite, kScene),
                              arm(named(1), Hook::Exit, true, step(Op::Remove, kSibling, 0)),
                              frames(1), removeSelf(), frames(2)}));
    list.emplace_back("act-touch-drops-menu",
                      script({make(Kind::Menu, kScene), frames(1),
                              arm(named(1), Hook::Touch, true, removeSelf()), touch(0, 100, 240),
                              touch(2, 100, 240), frames(2)}));
    list.emplace_back("act-update-adds-child",
                      script({make(Kind::Node, kScene), step(Op::Time, kSelf, 0),
                              arm(named(1), Hook::Update, false, make(Kind::Node, kSelf), 3),
                              frames(4)}));
    list.emplace_back("act-callfunc-stops-actions",
                      script({make(Kind::Sprite, kScene),
                              arm(named(1), Hook::CallFunc, false, step(Op::Time, kSelf, 8)),
                              step(Op::Run, kSelf, 1, 0), frames(4)}));
    list.emplace_back("act-table-reloads",
                      script({make(Kind::TableView, kScene, 0, 6),
                              arm(named(1), Hook::TableDelegate, false,
                                  step(Op::Use, kSelf, 1, 3)),
                              frames(1), step(Op::Use, kSelf, 0), frames(1)}));
    list.emplace_back("act-colour-cascade",
                      script({make(Kind::LayerColor, kScene), make(Kind::Sprite, named(1)),
                              step(Op::Set, named(1), 6, 1),
                              arm(named(2), Hook::Color, true, step(Op::Reorder, kSelf, 1, 1)),
                              step(Op::Set, named(1), 4, 7), frames(1)}));
    list.emplace_back("act-list-pushes",
                      script({make(Kind::ListView, kScene, 0, 0),
                              arm(named(1), Hook::Layout, true, step(Op::Use, kSelf, 3)),
                              step(Op::Use, kSelf, 0), frames(2)}));
    list.emplace_back("act-multiplex-switch",
                      script({make(Kind::LayerMultiplex, kScene), frames(1),
                              step(Op::Use, named(1), 0, 1), frames(1)}));
    list.emplace_back("act-toggle",
                      script({make(Kind::Menu, kScene), make(Kind::MenuItemToggle, named(1)),
                              frames(1), step(Op::Use, named(2), 1), frames(1)}));
    list.emplace_back("act-focus",
                      script({make(Kind::Layout, kScene, 0, 6), frames(1),
                              step(Op::Focus, childOf(1, 0), 0), frames(1),
                              step(Op::Focus, named(1), 4), frames(1)}));
    list.emplace_back("act-component",
                      script({make(Kind::Node, kScene), make(Kind::Component, named(1)),
                              arm(named(1), Hook::Component, false, step(Op::Set, kSelf, 3, 9)),
                              frames(2), removeSelf(), frames(1)}));
    widgetSeeds(list);
    // A layout component pins its owner in the parent, its hooks acting as the owner changes.
    list.emplace_back(
        "act-layout-component",
        script({make(Kind::Layer, kScene), make(Kind::Node, named(1)),
                make(Kind::LayoutComponent, named(2), 0, 21),
                arm(named(2), Hook::Component, true, step(Op::Set, kSelf, 7, 30), 2),
                arm(named(2), Hook::Component, false, step(Op::Remove, kSelf, 0)), frames(2),
                step(Op::Set, named(1), 7, 90), frames(1), step(Op::Remove, named(1), 0),
                frames(1)}));
    // A letter a caller took from a label: faded and moved, taken out, put elsewhere, and kept
    // as its label changes its text and goes.
    for (const auto& [label, name] : {std::make_pair(Kind::LabelBMFont, "bitmap-font"),
                                      std::make_pair(Kind::LabelTTF, "ttf")}) {
        list.emplace_back(
            std::string("label-letter-") + name,
            script({make(label, kScene), make(Kind::LabelLetter, named(1), 0, 0),
                    step(Op::Set, named(2), 3, 90), step(Op::Run, named(2), 4, 0), frames(2),
                    step(Op::Remove, named(2), 1), frames(1), add(named(2), kScene), frames(1),
                    step(Op::Use, named(1), 0, 3), make(Kind::LabelLetter, named(1), 0, 1),
                    frames(1), step(Op::Remove, named(1), 0), frames(1),
                    step(Op::Remove, named(2), 0), frames(1)}));
    }
    // A label whose size hook sets its text again and reads its size: the label updates again
    // inside its own update, for every kind of font.
    for (const auto& [label, name] : {std::make_pair(Kind::LabelSystemFont, "system-font"),
                                      std::make_pair(Kind::LabelTTF, "ttf"),
                                      std::make_pair(Kind::LabelBMFont, "bitmap-font"),
                                      std::make_pair(Kind::LabelCharMap, "char-map")}) {
        list.emplace_back(std::string("label-size-hook-updates-again-") + name,
                          script({make(label, kScene), frames(1),
                                  arm(named(1), Hook::Size, true, step(Op::Use, kSelf, 0, 3)),
                                  step(Op::Use, named(1), 0, 2), frames(1),
                                  step(Op::Remove, named(1), 0), frames(1)}));
    }
    // A tween hands its values to a plain node and to a scroll view, whose delegates act.
    list.emplace_back(
        "act-tween-delegate",
        script({make(Kind::Node, kScene), make(Kind::ExtensionScrollView, kScene),
                arm(named(1), Hook::Tween, true, step(Op::Set, kSelf, 3, 20), 2),
                arm(named(1), Hook::Tween, false, removeSelf()),
                arm(named(2), Hook::Tween, false, step(Op::Use, kSelf, 0, 9), 2),
                step(Op::Service, named(1), static_cast<int>(Service::RunTween), 0),
                step(Op::Service, named(2), static_cast<int>(Service::RunTween), 1),
                step(Op::Use, named(2), 2, 30), frames(4), frames(2, true)}));
    // The renderer runs a command a node's draw queued, whose function acts.
    list.emplace_back(
        "act-render-command",
        script({make(Kind::Sprite, kScene), make(Kind::Node, named(1)),
                arm(named(1), Hook::RenderCommand, false, step(Op::Set, kSelf, 4, 3), 2),
                arm(named(2), Hook::RenderCommand, false, make(Kind::Node, kSelf)),
                frames(2), arm(named(1), Hook::RenderCommand, false, removeSelf()), frames(2)}));
    // Images loaded asynchronously: the first of a file through the loader and a later frame,
    // a second at once from the cache; each callback acts.
    list.emplace_back(
        "act-image-load-callback",
        script({make(Kind::Layer, kScene), make(Kind::Node, named(1)),
                arm(named(2), Hook::TextureLoaded, false, step(Op::Set, kSelf, 2, 0)),
                arm(named(2), Hook::TextureLoaded, false, removeSelf(), 2),
                step(Op::Service, named(2), static_cast<int>(Service::LoadImageAsync), 0),
                step(Op::Service, named(2), static_cast<int>(Service::LoadImageAsync), 1),
                frames(1),
                step(Op::Service, named(1), static_cast<int>(Service::LoadImageAsync), 0),
                step(Op::Service, named(2), static_cast<int>(Service::LoadImageAsync), 1),
                frames(2)}));
    // Keyboard, acceleration and focus listeners a caller adds, bound and fixed, that act as
    // they hear.
    list.emplace_back(
        "act-caller-listeners",
        script({make(Kind::Layer, kScene), make(Kind::Widget, named(1)),
                make(Kind::Widget, named(1)),
                arm(named(1), Hook::Listener, false, step(Op::Remove, kChild, 0), 3),
                arm(named(2), Hook::Listener, false, step(Op::Set, kSelf, 3, 40), 3),
                step(Op::Service, named(1), static_cast<int>(Service::KeyboardBound), 0),
                step(Op::Service, named(2), static_cast<int>(Service::KeyboardFixed), 1),
                step(Op::Service, named(1), static_cast<int>(Service::AccelerationBound), 0),
                step(Op::Service, named(2), static_cast<int>(Service::AccelerationFixed), 0),
                step(Op::Service, named(1), static_cast<int>(Service::FocusBound), 0),
                step(Op::Service, named(2), static_cast<int>(Service::FocusFixed), 1),
                frames(1), step(Op::Key, Ref(), 1, 1), step(Op::Key, Ref(), 1, 0),
                step(Op::Service, named(1), static_cast<int>(Service::DispatchAcceleration), 1),
                step(Op::Focus, named(2), 0), step(Op::Focus, named(3), 0), frames(1),
                step(Op::Service, named(1), static_cast<int>(Service::RemoveListeners), 1),
                step(Op::Key, Ref(), 2, 1), frames(1)}));
    // A layer that listens, ticks and runs an action, taken out without cleanup: its actions
    // hold it, and none of its work runs until it is back.
    list.emplace_back(
        "taken-out-alive",
        script({make(Kind::Layer, kScene, 0, 1), step(Op::Time, kSelf, 0),
                step(Op::Run, kSelf, 2, 1), frames(1), step(Op::Remove, kSelf, 1), frames(2),
                touch(0, 160, 240), touch(2, 160, 240), add(kSelf, kScene), frames(1)}));
    // A toggle keeps the item it stops showing: the item's update and a listener bound to it
    // wait until it shows again.
    list.emplace_back(
        "toggle-keeps-its-item",
        script({make(Kind::Menu, kScene), make(Kind::MenuItemToggle, named(1)),
                step(Op::Time, childOf(2, 0), 0),
                step(Op::Service, childOf(2, 0), static_cast<int>(Service::TouchOneByOneBound)),
                frames(1), step(Op::Use, named(2), 0, 1), frames(2), touch(0, 20, 20),
                touch(2, 20, 20), step(Op::Use, named(2), 0, 0), frames(1)}));
    // Each service asked on a running layer, then the frames, touches and events that reach
    // what it set up, with its listener hook acting.
    for (int service = 0; service < kServices; ++service) {
        const Ref layer = named(1);
        list.emplace_back(
            std::string("service-") + std::to_string(service),
            script({make(Kind::Layer, kScene, 0, 1), make(Kind::Sprite, layer),
                    arm(layer, Hook::Listener, true, step(Op::Remove, kChild, 0), 2),
                    step(Op::Service, layer, service, 1), frames(2), touch(0, 160, 240),
                    touch(8, 150, 230), touch(2, 160, 240), touch(10, 150, 230),
                    step(Op::Service, layer, static_cast<int>(Service::DispatchCustom), 1),
                    frames(3, true), removeSelf(), frames(1)}));
    }
    reachSeeds(list);
    return list;
}

}  // namespace seeds
}  // namespace callers
