/*
 * Turns arbitrary input bytes into a script of engine-caller steps, writes a script back out as
 * bytes, and renders it as indented text. decode walks a Reader through readStep. readStep reads
 * an operation byte, then that operation's operand bytes, each reduced by modulo into its range,
 * and recurses for the step an Arm step runs inside its hook. The script's namedCount is shared
 * across all top-level steps, so each Make takes the next name and later refs choose among the
 * names counted so far. writeStep puts the values back in the order readStep reads them, undoing
 * the offsets. describe and print turn steps into lines using name tables whose sizes are checked
 * against the enum counts.
 */
#include "fuzz/callers/Script.h"

#include <cstdio>

namespace callers {

namespace {

// Reads the input a byte at a time; past its end every byte is zero, so any input is a
// script and a longer input only adds to it.
class Reader {
public:
    // Keeps only the pointer and size, so the bytes must outlive the reader.
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // at_ never moves past size_, so once the input is used up done() stays true and every further
    // call yields zero.
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    // decode checks this only between top-level steps, so the last step may read zeros for
    // operands the input lacks.
    bool done() const { return at_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Reduces a byte modulo the enum's Count; for example, with a Count of 16, byte 37 gives value 5.
// Count is cast to a byte first, so it must lie between 1 and 255.
template <class Enum>
Enum pick(uint8_t byte)
{
    return static_cast<Enum>(byte % static_cast<uint8_t>(Enum::Count));
}

// z-orders around 0: -2 .. 2
int smallZ(uint8_t byte)
{
    // For example, byte 7 gives 7 % 5 - 2 = 0, and byte 4 gives 2.
    return static_cast<int>(byte % 5) - 2;
}

// The low three bits of the byte choose the form and the remaining bits give an index. For
// example, byte 54 gives form 6 and index 6; with namedCount 4, a named form keeps 6 % 4 = 2, one
// of the names counted so far.
Ref readRef(Reader& in, int namedCount)
{
    const uint8_t byte = in.next();
    Ref ref;
    ref.form = static_cast<Ref::Form>(byte % 8);
    const int index = byte / 8;
    if (ref.form == Ref::Form::Named || ref.form == Ref::Form::NamedChild) {
        ref.named = index % namedCount;
    }
    // Only this form costs a second byte, a child index from 0 to 7.
    if (ref.form == Ref::Form::NamedChild) {
        ref.child = in.next() % 8;
    }
    return ref;
}

// depth counts how many Arm steps enclose this one, and is 0 for a script's own steps. namedCount
// is read by every ref and raised by top-level makes.
Step readStep(Reader& in, int& namedCount, int depth)
{
    Step step;
    step.op = pick<Op>(in.next());
    switch (step.op) {
    case Op::Make:
        step.kind = pick<Kind>(in.next());
        step.a = readRef(in, namedCount);
        step.x = smallZ(in.next());
        step.y = in.next();
        // Only top-level makes take the current count as their name and raise it, so names follow
        // the order of the makes. Makes inside hooks leave named untouched.
        if (depth == 0) {
            step.named = namedCount++;
        }
        break;
    case Op::Add:
        step.a = readRef(in, namedCount);
        step.b = readRef(in, namedCount);
        step.x = smallZ(in.next());
        // 0 or 1, where describe reads any nonzero value as adding a protected child.
        step.y = in.next() & 1;
        break;
    case Op::Remove:
        step.a = readRef(in, namedCount);
        step.x = in.next() % 4;
        break;
    case Op::Reorder:
        step.a = readRef(in, namedCount);
        // Gives a z of -3 to 3, with y choosing one of the three reorder calls.
        step.x = static_cast<int>(in.next() % 7) - 3;
        step.y = in.next() % 3;
        break;
    case Op::Set:
        step.a = readRef(in, namedCount);
        step.x = in.next() % 9;
        step.y = in.next();
        break;
    case Op::Run:
        step.a = readRef(in, namedCount);
        step.x = in.next() % 7;
        step.y = in.next() % 8;
        break;
    case Op::Time:
        step.a = readRef(in, namedCount);
        step.x = in.next() % 10;
        break;
    case Op::Touch:
        // One byte packs both the phase (x % 4) and the finger ((x / 4) % kFingers). For example,
        // x = 6 gives phase 2 on finger 1.
        step.x = in.next() % (4 * kFingers);
        step.y = in.next();
        step.z = in.next();
        break;
    case Op::Key:
        step.x = in.next() % 4;
        step.y = in.next() & 1;
        break;
    case Op::Focus:
        step.a = readRef(in, namedCount);
        step.x = in.next() % 6;
        break;
    case Op::Use:
        step.a = readRef(in, namedCount);
        step.x = in.next();
        step.y = in.next();
        break;
    case Op::Scene:
        step.x = in.next() % 4;
        step.a = readRef(in, namedCount);
        step.y = in.next();
        break;
    case Op::Frames:
        // Gives 1 to 4 frames; writeStep stores x - 1 so the byte reads back the same.
        step.x = 1 + in.next() % 4;
        step.y = in.next() & 1;
        break;
    case Op::End:
        step.x = in.next() % 3;
        break;
    // Bit 0 of the how byte gives after, and the remaining bits give 1 to 3 calls. For example,
    // how = 5 gives after and 1 + 2 % 3 = 3 calls. The armed step is read from the bytes that
    // follow, one level deeper.
    case Op::Arm: {
        step.a = readRef(in, namedCount);
        step.hook = pick<Hook>(in.next());
        const uint8_t how = in.next();
        step.after = (how & 1) != 0;
        step.times = 1 + (how >> 1) % 3;
        auto act = std::make_shared<Step>(readStep(in, namedCount, depth + 1));
        step.act = std::move(act);
        break;
    }
    case Op::Service:
        step.a = readRef(in, namedCount);
        step.x = in.next() % kServices;
        step.y = in.next();
        break;
    case Op::Again:
    case Op::Count:
        break;
    }
    if (depth > 0) {
        // Inside a hook the caller does not draw frames (the director's loop is the caller of
        // the hook), ends the director only for the next frame, and arms no deeper than the
        // limit.
        if (step.op == Op::Frames || (step.op == Op::Arm && depth >= kMaxArmDepth)) {
            // The operand bytes already read stay consumed; only the step itself is replaced.
            step = Step();
            step.op = Op::Again;
        } else if (step.op == Op::End && step.x == 1) {
            step.x = 0;
        }
    } else if (step.op == Op::Again) {
        // Nothing led to a top-level step: it draws a frame instead.
        step.op = Op::Frames;
        // A y of 0 is the 1/60 s frame length in describe.
        step.x = 1;
        step.y = 0;
    }
    return step;
}

// Indexed by the Kind value; the assert checks only the count, so the order must follow the enum.
const char* const kKindNames[] = {
    "Node", "Scene", "Layer", "LayerColor", "LayerGradient", "LayerMultiplex", "Menu",
    "MenuItemLabel", "MenuItemFont", "MenuItemSprite", "MenuItemToggle", "Sprite",
    "SpriteBatchNode", "DrawNode", "Label (TTF)", "Label (bitmap font)", "Label (char map)",
    "Label (system font)", "LabelAtlas", "Scale9Sprite", "ProtectedNode", "Camera", "Widget",
    "Layout", "extension ScrollView", "widget ScrollView", "ListView", "PageView",
    "PageViewIndicator", "ScrollViewBar", "TableView", "TextEditBox", "TransitionFade",
    "Component", "LayoutComponent", "a label's letter"};
static_assert(sizeof(kKindNames) / sizeof(kKindNames[0]) == static_cast<size_t>(Kind::Count),
              "a name for every kind");

// Indexed by the Hook value; as with kinds, only the count is checked, not the order.
const char* const kHookNames[] = {
    "onEnter", "onEnterTransitionDidFinish", "onExitTransitionDidStart", "onExit", "cleanup",
    "update or timer", "draw", "visit", "colour or opacity update", "size change", "doLayout",
    "touch handler", "key handler", "action start", "action step", "action stop",
    "function action", "item select", "item activate", "component hook", "data source",
    "table delegate", "widget event", "focus callback", "scroll", "edit box delegate",
    "destructor", "caller's own listener", "tween delegate", "render command",
    "asynchronous image load callback"};
static_assert(sizeof(kHookNames) / sizeof(kHookNames[0]) == static_cast<size_t>(Hook::Count),
              "a name for every hook");

// Gives a ref as it appears in a printed step, with named nodes as n followed by their number.
std::string refText(const Ref& ref)
{
    switch (ref.form) {
    case Ref::Form::Self:
        return "self";
    case Ref::Form::Parent:
        return "parent";
    case Ref::Form::Grandparent:
        return "grandparent";
    case Ref::Form::Sibling:
        return "a sibling";
    case Ref::Form::Child:
        return "the first child";
    case Ref::Form::RunningScene:
        return "the running scene";
    case Ref::Form::Named:
        return "n" + std::to_string(ref.named);
    case Ref::Form::NamedChild:
        return "child " + std::to_string(ref.child) + " of n" + std::to_string(ref.named);
    }
    // Reached only for a form value outside the listed ones.
    return "?";
}

// Indexed by a Remove step's x; each pattern takes the ref text once through format.
const char* const kRemoveModes[] = {"remove %s from its parent with cleanup",
                                    "remove %s from its parent without cleanup",
                                    "remove all children of %s with cleanup",
                                    "remove all children of %s without cleanup"};
const char* const kReorderModes[] = {"reorderChild", "setLocalZOrder", "setGlobalZOrder"};
const char* const kProperties[] = {"name",          "tag",            "visible",
                                   "opacity",       "colour",         "cascade opacity",
                                   "cascade colour", "content size", "position"};
// The acting shapes a Run step chooses with x from 0 to 6.
const char* const kShapes[] = {
    "an acting action",
    "sequence(acting action, function action)",
    "repeat forever(acting action)",
    "sequence(delay, function action, fade out)",
    "sequence(move by, scale to, function action)",
    "sequence(fade in, rotate by, acting action)",
    "sequence(function action, function action)"};
// Indexed by a Time step's x from 0 to 9.
const char* const kTimeOps[] = {"scheduleUpdate",   "schedule its timer every frame",
                                "schedule its timer every 0.1 s", "scheduleOnce its timer",
                                "unschedule its timer", "unscheduleUpdate", "pause", "resume",
                                "stopAllActions", "cleanup"};
const char* const kPhases[] = {"began", "moved", "ended", "cancelled"};
const char* const kFingerNames[] = {"finger 0", "finger 1", "fingers 0 and 1"};
// The entry at index 0 is the plain touch, which describe leaves unnamed.
static_assert(sizeof(kFingerNames) / sizeof(kFingerNames[0]) == kFingers, "a name a finger");
// %d is the step's argument as the service reads it.
const char* const kServiceNames[] = {
    "schedule its keyed timer k%d every frame",
    "schedule its keyed timer k%d every 0.1 s, three times",
    "unschedule its keyed timer k%d",
    "schedule its update through the scheduler at priority %d",
    "unschedule everything of it in the scheduler",
    "pause it in the scheduler",
    "resume it in the scheduler (when it runs)",
    "listen to custom event e%d, bound to it",
    "listen to custom event e%d at a fixed priority",
    "listen to touches one by one, bound to it (claim and swallow: %d)",
    "listen to touches all at once, bound to it",
    "listen to touches one by one at a fixed priority (claim and swallow: %d)",
    "dispatch custom event e%d",
    "remove its listeners (with its subtree: %d)",
    "pause its listeners (with its subtree: %d)",
    "resume its listeners (with its subtree: %d, when it runs)",
    "set the event dispatcher enabled: %d",
    "remove the listeners of custom event e%d",
    "pause its actions in the action manager",
    "resume its actions in the action manager (when it runs)",
    "remove every action of every node",
    "add component c%d to it",
    "remove its component c%d",
    "remove all its components",
    "pause the director",
    "resume the director",
    "set the scheduler's time scale to %d",
    "set multiple touches on: %d",
    "run a tween of value v%d on it",
    "load image file %d asynchronously, with a callback",
    "listen to keys, bound to it",
    "listen to keys at a fixed priority (ahead of the scene: %d)",
    "listen to acceleration, bound to it",
    "listen to acceleration at a fixed priority (ahead of the scene: %d)",
    "listen to focus changes, bound to it",
    "listen to focus changes at a fixed priority (ahead of the scene: %d)",
    "dispatch an acceleration of %d g",
    "give its per-frame update an idle check answering %d",
    "schedule its keyed timer k%d, which schedules itself again from its own call",
    "add the component whose hook runs to it (%d)",
    "autorelease a loose object (%d)"};
// Service steps index this table with x % kServices, so every service needs an entry.
static_assert(sizeof(kServiceNames) / sizeof(kServiceNames[0]) == kServices,
              "a name for every service");
const char* const kKeys[] = {"back", "enter", "left arrow", "down arrow"};
const char* const kFocusOps[] = {"requestFocus",         "find next focus left",
                                 "find next focus right", "find next focus up",
                                 "find next focus down", "toggle focus enabled"};
// The third pattern has no %s, so the ref text passed by format goes unused.
const char* const kSceneOps[] = {"replace the scene with %s",
                                 "replace the scene with a fade to %s",
                                 "replace the scene with a new scene",
                                 "set the notification node to %s"};
// Indexed by an End step's x; inside a hook, x 1 has already been turned into 0.
const char* const kEndOps[] = {"end the director (purged at the next frame)",
                               "end the director and purge it now",
                               "purge the font, sprite-frame and animation caches"};

// snprintf truncates the result to 255 characters, and the pattern may hold only one %s as its
// only conversion.
std::string format(const char* pattern, const std::string& text)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), pattern, text.c_str());
    return buffer;
}

// Indents four spaces per level and recurses into an Arm's step, so nested arms stack under one
// another.
void printInto(std::string& out, const Step& step, int depth)
{
    out += std::string(static_cast<size_t>(depth) * 4, ' ');
    out += describe(step);
    out += '\n';
    if (step.op == Op::Arm && step.act) {
        printInto(out, *step.act, depth + 1);
    }
}

// Undoes readRef by putting the form in the low three bits and the name above them. For example,
// form 6 and name 2 give 22, which reads back as 22 % 8 = 6 and 22 / 8 = 2. Names above 31 do not
// fit the byte.
void writeRef(std::vector<uint8_t>& out, const Ref& ref)
{
    out.push_back(static_cast<uint8_t>(static_cast<int>(ref.form) + 8 * ref.named));
    if (ref.form == Ref::Form::NamedChild) {
        out.push_back(static_cast<uint8_t>(ref.child));
    }
}

// Writes the operation byte, then the operands in readStep's order, undoing its offsets: x + 2 for
// z-orders, x + 3 for reorders, and x - 1 for frames.
void writeStep(std::vector<uint8_t>& out, const Step& step)
{
    // Keeps only the low byte of each value.
    auto put = [&out](int value) { out.push_back(static_cast<uint8_t>(value)); };
    put(static_cast<int>(step.op));
    switch (step.op) {
    case Op::Make:
        put(static_cast<int>(step.kind));
        writeRef(out, step.a);
        put(step.x + 2);
        put(step.y);
        break;
    case Op::Add:
        writeRef(out, step.a);
        writeRef(out, step.b);
        put(step.x + 2);
        put(step.y);
        break;
    case Op::Remove:
    // Remove and Time share one layout: a ref, then x.
    case Op::Time:
        writeRef(out, step.a);
        put(step.x);
        break;
    case Op::Reorder:
        writeRef(out, step.a);
        put(step.x + 3);
        put(step.y);
        break;
    case Op::Set:
    case Op::Run:
    case Op::Use:
    case Op::Service:
        writeRef(out, step.a);
        put(step.x);
        put(step.y);
        break;
    case Op::Touch:
        put(step.x);
        put(step.y);
        put(step.z);
        break;
    case Op::Key:
        put(step.x);
        put(step.y);
        break;
    case Op::Focus:
        writeRef(out, step.a);
        put(step.x);
        break;
    case Op::Scene:
        put(step.x);
        writeRef(out, step.a);
        put(step.y);
        break;
    case Op::Frames:
        put(step.x - 1);
        put(step.y);
        break;
    case Op::End:
        put(step.x);
        break;
    case Op::Arm:
        writeRef(out, step.a);
        put(static_cast<int>(step.hook));
        // The inverse of readStep's how byte. For example, after with 3 calls gives 1 | (2 << 1) =
        // 5.
        put((step.after ? 1 : 0) | ((step.times - 1) << 1));
        if (step.act) {
            writeStep(out, *step.act);
        } else {
            // An Again byte read inside a hook stays Again, so an arm with no step reads back with
            // an empty action.
            put(static_cast<int>(Op::Again));
        }
        break;
    case Op::Again:
    case Op::Count:
        break;
    }
}

}  // namespace

// Gives the number a service's %d shows. A priority runs from -1 to 1, a time scale from 0 to 2,
// and every other service gets 0 or 1. For example, y = 7 gives a priority of 7 % 3 - 1 = 0.
int serviceArgument(const Step& step)
{
    switch (static_cast<Service>(step.x % kServices)) {
    case Service::UpdateAtPriority:
        return step.y % 3 - 1;
    case Service::TimeScale:
        return step.y % 3;
    default:
        return step.y % 2;
    }
}

// Concatenates each step's bytes, with armed steps nested inside their Arm steps.
std::vector<uint8_t> encode(const Script& script)
{
    std::vector<uint8_t> out;
    for (const Step& step : script.steps) {
        writeStep(out, step);
    }
    return out;
}

Script decode(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    Script script;
    // Stops at the end of the input or after kMaxSteps top-level steps, whichever comes first;
    // bytes left after the cap are ignored.
    while (!in.done() && script.steps.size() < static_cast<size_t>(kMaxSteps)) {
        script.steps.push_back(readStep(in, script.namedCount, 0));
    }
    return script;
}

// Guards the table index against values at or beyond Count.
const char* kindName(Kind kind)
{
    return kind < Kind::Count ? kKindNames[static_cast<size_t>(kind)] : "?";
}

const char* hookName(Hook hook)
{
    return hook < Hook::Count ? kHookNames[static_cast<size_t>(hook)] : "?";
}

// Reduces each value by modulo again before indexing a table, so steps built in code with wide
// values still get a line.
std::string describe(const Step& step)
{
    const std::string a = refText(step.a);
    switch (step.op) {
    case Op::Make: {
        // A letter step takes y as the letter's index and a as the label it comes from.
        if (step.kind == Kind::LabelLetter) {
            return "take " +
                   (step.named >= 0 ? "n" + std::to_string(step.named) + " = " : std::string()) +
                   "letter " + std::to_string(step.y) + " of the label " + a + " and hold it";
        }
        std::string text = "make ";
        text += step.named >= 0 ? "n" + std::to_string(step.named) + " = " : "";
        text += kindName(step.kind);
        text += " into " + a + " at z " + std::to_string(step.x);
        text += " (argument " + std::to_string(step.y) + ")";
        return text;
    }
    case Op::Add:
        return "add " + a + " to " + refText(step.b) +
               (step.y != 0 ? " as a protected child" : "") + " at z " + std::to_string(step.x);
    case Op::Remove:
        return format(kRemoveModes[step.x % 4], a);
    case Op::Reorder:
        return std::string(kReorderModes[step.y % 3]) + " of " + a + " to " +
               std::to_string(step.x);
    case Op::Set:
        return "set the " + std::string(kProperties[step.x % 9]) + " of " + a + " from " +
               std::to_string(step.y);
    case Op::Run:
        return "run " + std::string(kShapes[step.x % 7]) + " on " + a + " over " +
               std::to_string((step.y + 1) * 50) + " ms a part";
    case Op::Time:
        return std::string(kTimeOps[step.x % 10]) + " on " + a;
    case Op::Touch:
    {
        // The first finger alone is the plain touch, and goes unnamed.
        const int finger = (step.x / 4) % kFingers;
        // Scales the bytes to a 320 by 480 view. For example, y = 128 and z = 128 give (160, 240).
        return std::string("touch ") + kPhases[step.x % 4] +
               (finger == 0 ? std::string() : std::string(" (") + kFingerNames[finger] + ")") +
               " at view (" +
               std::to_string(step.y * 320 / 256) + ", " + std::to_string(step.z * 480 / 256) +
               ")";
    }
    case Op::Key:
        return std::string("key ") + kKeys[step.x % 4] + (step.y != 0 ? " pressed" : " released");
    case Op::Focus:
        return std::string(kFocusOps[step.x % 6]) + " on " + a;
    case Op::Use: {
        std::string text = "use " + a + ": what its class offers, operation " +
                           std::to_string(step.x) + " with " + std::to_string(step.y);
        // Operations from kTakeWidgetParts up also tell, from y % 3, how a widget's own parts are
        // taken.
        if (step.x >= kTakeWidgetParts) {
            static const char* const kTakings[] = {"all taken out", "one taken out",
                                                   "one taken out and kept"};
            text += std::string(" (on a widget, its own parts: ") + kTakings[step.y % 3] + ")";
        }
        return text;
    }
    case Op::Scene:
        // The notification-node entry with an odd y clears the node rather than setting it.
        if (step.x == 3 && (step.y & 1) != 0) {
            return "clear the notification node";
        }
        return format(kSceneOps[step.x % 4], a);
    case Op::Frames:
        return "draw " + std::to_string(step.x) + (step.x == 1 ? " frame" : " frames") +
               (step.y != 0 ? " of 0.35 s" : " of 1/60 s");
    case Op::End:
        return kEndOps[step.x % 3];
    case Op::Arm:
        // Ends with a colon because printInto puts the armed step on the next line, indented.
        return "arm the " + std::string(hookName(step.hook)) + " of " + a + ", " +
               (step.after ? "after" : "before") + " the base call, for " +
               std::to_string(step.times) + (step.times == 1 ? " call:" : " calls:");
    case Op::Service: {
        // snprintf truncates the service text to 159 characters before the ref is added.
        char text[160];
        std::snprintf(text, sizeof(text), kServiceNames[step.x % kServices],
                      serviceArgument(step));
        return std::string(text) + " (" + a + ")";
    }
    case Op::Again:
        return "play the step that led here again";
    case Op::Count:
        break;
    }
    return "?";
}

// One line per step, including the armed steps nested inside Arm steps.
std::string print(const Script& script)
{
    std::string out;
    for (const Step& step : script.steps) {
        printInto(out, step, 0);
    }
    return out;
}

// Writes bytes as 0x-prefixed pairs separated by commas, without braces. Empty input gives an
// empty string.
std::string hexList(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char byte[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(byte, sizeof(byte), i == 0 ? "0x%02x" : ", 0x%02x", bytes[i]);
        out += byte;
    }
    return out;
}

}  // namespace callers
