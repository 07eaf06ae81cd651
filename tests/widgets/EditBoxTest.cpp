/*
 * Tests a TextEditBox driven through its iOS-style field and the IME dispatcher. The fixture gives
 * the box a TextEditBoxImpl with a length limit of 5 and builds a single-line field over that
 * impl. Recorder logs each delegate call as a string, so the order can be compared as a vector.
 * The tests cover the length limit counted on the text that would result, reporting at the end of
 * editing, secure entry, and delegates that remove themselves mid-report. Two more tests check
 * that UIWebViewWrapper callbacks may replace themselves, and how the script scheme is routed.
 */
#include "engine/widgets/UIEditBoxImplIOS_objc.h"

#include "engine/foundation/IMEDispatcher.h"
#include "engine/widgets/TextEditBox.h"
#include "engine/widgets/UIWebViewWrapper.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SelfReplacing.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using engine::ui::TextEditBox;
using engine::ui::TextEditBoxDelegate;
using engine::ui::TextEditBoxImpl;
using engine::ui::UIEditBoxImplIOS_objc;

namespace {

// Each call is logged as a short word, with its text or action number where the call carries one.
class Recorder : public TextEditBoxDelegate {
public:
    void editingBegan(TextEditBox*) override { calls.push_back("began"); }
    void editingEnded(TextEditBox*) override { calls.push_back("ended"); }
    void textEdited(TextEditBox*, const std::string& text) override
    {
        calls.push_back("edited " + text);
    }
    void returnKeyPressed(TextEditBox*) override { calls.push_back("return"); }
    void editingEndedWithAction(TextEditBox*, int action) override
    {
        calls.push_back("action " + std::to_string(action));
    }
    std::vector<std::string> calls;
};

class EditBox : public widgettest::WidgetFixture {
protected:
    // The box takes ownership of the impl, so the limit is set before the move. The field is then
    // built over the impl the box now holds. Single-line mode makes a typed newline end editing,
    // as the return tests rely on.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        box = TextEditBox::create();
        box->retain();
        box->setDelegate(&recorder);
        auto impl = std::make_unique<TextEditBoxImpl>(box);
        impl->setMaxLength(5);
        box->setImpl(std::move(impl));
        field = UIEditBoxImplIOS_objc::create(Rect(10, 10, 200, 30), box->getImpl());
        ASSERT_NE(field, nullptr);
        field->retain();
        field->setInputMode(UIEditBoxImplIOS_objc::kInputModeSingleLine);
    }
    // The field is released before the box whose impl it was given.
    void TearDown() override
    {
        field->release();
        box->release();
        WidgetFixture::TearDown();
    }
    // Sends the bytes as keyboard input. The length passed is in bytes, not characters.
    void type(const char* text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text, std::string(text).size());
    }

    Recorder recorder;
    TextEditBox* box = nullptr;            // retained
    UIEditBoxImplIOS_objc* field = nullptr;  // retained
};

// With "abcd" and a limit of 5, the text that would result is checked. Inserting "ef" at 4 gives 6
// characters and is refused, while "e" gives 5. Replacing 4 characters at 0 with "vwxyz" also
// gives 5. A range from 3 of length 2 ends at 5, past the 4 characters present. A limit of -1
// lifts the check.
TEST_F(EditBox, LengthLimitCountsTheResultingText)
{
    field->setText("abcd");
    EXPECT_FALSE(field->textInputShouldChange(4, 0, "ef"));
    EXPECT_TRUE(field->textInputShouldChange(4, 0, "e"));
    EXPECT_TRUE(field->textInputShouldChange(0, 4, "vwxyz"));
    EXPECT_FALSE(field->textInputShouldChange(3, 2, ""));  // reaches past the end
    box->getImpl()->setMaxLength(-1);
    EXPECT_TRUE(field->textInputShouldChange(4, 0, "a long paste"));
}

// Limit 5, counted in characters: a, b, the two-byte one and the three-byte one make 4, x makes 5,
// and y is dropped.
TEST_F(EditBox, TypingStopsAtTheLimitAndCutsAtCodePoints)
{
    field->openKeyboard();
    type("ab");
    type("\xC3\xA9");      // e acute: two bytes, one character
    type("\xE2\x82\xAC");  // euro sign: three bytes
    type("x");
    type("y");
    EXPECT_EQ(field->text(), "ab\xC3\xA9\xE2\x82\xACx");
    // Text set from outside is cut to the limit, never inside a character.
    box->getImpl()->setMaxLength(3);
    // With the limit at 3, the second three-byte character is cut whole. Deleting backward then
    // removes all three bytes of the first.
    field->setText("ab\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(field->text(), "ab\xE2\x82\xAC");
    EXPECT_EQ(box->getImpl()->getText(), "ab\xE2\x82\xAC");
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(field->text(), "ab");
    field->closeKeyboard();
}

// With kReturnNext the action number is 1, with Done 0 and with Send 3. Closing without return
// also reports action 0 and no "return". Where return is pressed, "return" comes after "ended".
TEST_F(EditBox, ReturnIsReportedOnlyWhenPressed)
{
    struct Case {
        int returnType;
        bool pressReturn;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {UIEditBoxImplIOS_objc::kReturnNext, true, {"began", "action 1", "ended", "return"}},
        {UIEditBoxImplIOS_objc::kReturnDone, true, {"began", "action 0", "ended", "return"}},
        {UIEditBoxImplIOS_objc::kReturnSend, true, {"began", "action 3", "ended", "return"}},
        {UIEditBoxImplIOS_objc::kReturnNext, false, {"began", "action 0", "ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.returnType << (c.pressReturn ? " return" : ""));
        recorder.calls.clear();
        field->setReturnType(c.returnType);
        field->openKeyboard();
        if (c.pressReturn) {
            type("\n");
        } else {
            field->closeKeyboard();
        }
        EXPECT_EQ(recorder.calls, c.calls);
        EXPECT_FALSE(field->textInput()->isFirstResponder());
        // The typed newline is never kept in the text.
        EXPECT_EQ(field->text(), "");
    }
}

TEST_F(EditBox, SecureEntryFollowsTheFlagAcrossFields)
{
    // Password entry masks the display, one mask character per letter typed. Switching to another
    // flag turns secure entry off again.
    field->setInputFlag(UIEditBoxImplIOS_objc::kInputFlagPassword);
    EXPECT_TRUE(field->textInput()->eb_secureTextEntry());
    field->setText("abc");
    EXPECT_EQ(field->textInput()->getDisplayedText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    field->setInputFlag(UIEditBoxImplIOS_objc::kInputFlagInitialCapsWord);
    EXPECT_FALSE(field->textInput()->eb_secureTextEntry());
    field->setInputFlag(UIEditBoxImplIOS_objc::kInputFlagPassword);

    // A multi-line field takes over the text and the flag.
    field->setTextColor(Color4B(1, 2, 3, 255));
    // Any-mode puts a multi-line input in place of the single-line one. The text, colour and
    // secure flag must carry over to it.
    field->setInputMode(UIEditBoxImplIOS_objc::kInputModeAny);
    ASSERT_TRUE(field->textInput()->isMultiline());
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(field->textInput()->eb_textColor().g, 2);
    EXPECT_TRUE(field->textInput()->eb_secureTextEntry());
}

// A delegate that lets go of itself (closes its screen) from one of the calls at the end of
// editing: it is freed there, or another takes its place; the box asks again before each call,
// so a freed delegate hears nothing more and the one in its place hears the rest.
TEST_F(EditBox, ADelegateMayLetGoOfItselfAsEditingEnds)
{
    struct Row {
        const char* leavesAt;  // the call in which the delegate leaves
        bool replaced;         // another delegate takes its place; else it is freed
        std::vector<std::string> heardByLeaving;
        std::vector<std::string> heardByNext;
    };
    // With kReturnNext the order is action 1, ended, return. A delegate leaving at the action call
    // hears only that call. When it is replaced, the next delegate hears what remains.
    const Row rows[] = {
        {"action", false, {"action 1"}, {}},
        {"ended", false, {"action 1", "ended"}, {}},
        {"action", true, {"action 1"}, {"ended", "return"}},
        {"ended", true, {"action 1", "ended"}, {"return"}},
    };
    // Records until it leaves at the given call; then clears the box's delegate (or sets the
    // next one) and frees itself.
    class Leaving : public Recorder {
    public:
        Leaving(TextEditBox* box, std::string at, TextEditBoxDelegate* next,
                std::vector<std::string>* heard)
            : box_(box), at_(std::move(at)), next_(next), heard_(heard)
        {
        }
        void editingEnded(TextEditBox* box) override
        {
            Recorder::editingEnded(box);
            leaveIf("ended");
        }
        void editingEndedWithAction(TextEditBox* box, int action) override
        {
            Recorder::editingEndedWithAction(box, action);
            leaveIf("action");
        }
        void returnKeyPressed(TextEditBox* box) override
        {
            Recorder::returnKeyPressed(box);
            leaveIf("return");
        }

    private:
        // The calls are copied out before the delete, because the record is a member of this
        // object.
        void leaveIf(const char* call)
        {
            if (at_ != call) {
                return;
            }
            *heard_ = calls;
            box_->setDelegate(next_);
            delete this;
        }
        TextEditBox* box_;
        std::string at_;
        TextEditBoxDelegate* next_;
        std::vector<std::string>* heard_;
    };
    field->setReturnType(UIEditBoxImplIOS_objc::kReturnNext);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.leavesAt << (row.replaced ? ", replaced" : ""));
        Recorder next;
        std::vector<std::string> heard;
        field->openKeyboard();
        // It is heap-allocated because it deletes itself. Every row leaves at "action" or "ended",
        // both of which a return produces, so each one is freed within the loop.
        box->setDelegate(new Leaving(box, row.leavesAt, row.replaced ? &next : nullptr, &heard));
        type("\n");
        EXPECT_EQ(heard, row.heardByLeaving);
        EXPECT_EQ(next.calls, row.heardByNext);
        EXPECT_FALSE(field->textInput()->isFirstResponder());
        // Restores the fixture's delegate before next, a local, goes out of scope, so the box
        // never keeps a pointer to it.
        box->setDelegate(&recorder);
    }
}

// Each navigation callback may set itself again while it runs and read what it captured
// afterwards.
TEST(WebViewWrapper, NavigationCallbacksMayReplaceThemselves)
{
    using Wrapper = ui::UIWebViewWrapper;
    // Each case registers its callback through startStop, with a setter lambda the callback can
    // call to set itself again while running. Three visits must give startStopRuns(3).
    enum class Kind { ShouldStart, Finished, Failed, Script };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"should start", Kind::ShouldStart},
                 {"finished", Kind::Finished},
                 {"failed", Kind::Failed},
                 {"script", Kind::Script}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* wrapper = Wrapper::newWebViewWrapper();
        wrapper->retain();
        wrapper->setJavascriptInterfaceScheme("myapp");
        std::vector<std::string> heard;
        switch (c.kind) {
            case Kind::ShouldStart:
                wrapper->setShouldStartLoading(testsupport::startStop<Wrapper::ShouldStartLoading>(
                    [wrapper](Wrapper::ShouldStartLoading next) {
                        wrapper->setShouldStartLoading(next);
                    },
                    &heard));
                break;
            case Kind::Finished:
            case Kind::Failed:
            case Kind::Script: {
                using Setter = void (Wrapper::*)(const Wrapper::UrlCallback&);
                // The three URL callbacks share one setter signature, so a member-function pointer
                // picks the setter. The lambda captures it so the callback can re-register through
                // the same setter.
                const Setter set = c.kind == Kind::Finished ? &Wrapper::setDidFinishLoading
                                   : c.kind == Kind::Failed ? &Wrapper::setDidFailLoading
                                                            : &Wrapper::setOnJsCallback;
                (wrapper->*set)(testsupport::startStop<Wrapper::UrlCallback>(
                    [wrapper, set](Wrapper::UrlCallback next) { (wrapper->*set)(next); }, &heard));
                break;
            }
        }
        for (int visit = 0; visit < 3; ++visit) {
            switch (c.kind) {
                case Kind::ShouldStart:
                    wrapper->shouldStartLoadWithRequest("https://example.org/");
                    break;
                case Kind::Finished:
                    wrapper->webViewDidFinishLoad("https://example.org/");
                    break;
                case Kind::Failed:
                    wrapper->didFailLoadWithError("https://example.org/");
                    break;
                case Kind::Script:
                    // With the scheme set to "myapp", this URL goes to the script callback, as the
                    // next test shows.
                    wrapper->shouldStartLoadWithRequest("myapp://ping");
                    break;
            }
        }
        EXPECT_EQ(heard, testsupport::startStopRuns(3));
        wrapper->release();
    }
}

// A script-scheme URL reaches the callback and returns false, so it is not loaded. Other URLs load
// until a ShouldStartLoading callback refuses them.
TEST(WebViewWrapper, ScriptSchemeGoesToTheCallbackAndNeverLoads)
{
    auto* wrapper = ui::UIWebViewWrapper::newWebViewWrapper();
    wrapper->retain();
    std::vector<std::string> heard;
    wrapper->setJavascriptInterfaceScheme("myapp");
    wrapper->setOnJsCallback([&](const std::string& url) { heard.push_back(url); });
    EXPECT_FALSE(wrapper->shouldStartLoadWithRequest("myapp://ping"));
    EXPECT_TRUE(wrapper->shouldStartLoadWithRequest("https://example.org/"));
    wrapper->setShouldStartLoading([](const std::string&) { return false; });
    EXPECT_FALSE(wrapper->shouldStartLoadWithRequest("https://example.org/"));
    EXPECT_EQ(heard, std::vector<std::string>{"myapp://ping"});
    // A relative path is joined to the bundle folder, with the space percent-encoded and a
    // trailing slash added. An absolute path is kept as it is.
    EXPECT_EQ(ui::UIWebViewWrapper::baseURLFor("my page/index", "/bundle"),
              "/bundle/my%20page/index/");
    EXPECT_EQ(ui::UIWebViewWrapper::baseURLFor("/abs/", "/bundle"), "/abs/");

    testsupport::LogCapture log;
    // With no web view, the two loads together log "no web view" exactly once.
    wrapper->loadUrl("https://example.org/", false);
    wrapper->loadFile("page.html");
    EXPECT_EQ(log.count("no web view"), 1);
    EXPECT_FALSE(wrapper->hasWebView());
    wrapper->release();
}

}  // namespace
