/*
 * Routes messages to one replaceable sink. ShowErrorBox fills in the title, button and icon for
 * ShowMessageBox, which joins the text and hands it to the current sink; that sink's answer goes
 * back to the caller of ShowMessageBox. The installed sink is not owned and must outlive its use.
 */
#include "base/messages.h"

#include <cstdio>

namespace vl {

const char* const kAppTitle = "Virandole Lumen";

namespace {
StderrMessageSink gStderrSink;
MessageSink* gSink = nullptr;
}  // namespace

MsgResult CautiousAnswer(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::YesNo:
            return MsgResult::No;
        case MsgButtons::OkCancel:
        case MsgButtons::YesNoCancel:
        case MsgButtons::RetryCancel:
            return MsgResult::Cancel;
    }
    // Reached only by a value outside the enumerators.
    return MsgResult::Cancel;
}

MsgResult StderrMessageSink::Show(const std::string& caption, const std::string& text,
                                  MsgButtons buttons, MsgIcon) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return CautiousAnswer(buttons);
}

MsgResult RecordingMessageSink::Show(const std::string& caption, const std::string& text,
                                     MsgButtons buttons, MsgIcon icon) {
    entries.push_back({caption, text, buttons, icon});
    // The new entry's index picks its answer, so with two scripted answers the third message gets
    // the cautious one; clearing entries starts the script over.
    size_t i = entries.size() - 1;
    return i < answers.size() ? answers[i] : CautiousAnswer(buttons);
}

void SetMessageSink(MessageSink* sink) {
    gSink = sink;
}
MessageSink& CurrentMessageSink() {
    return gSink ? *gSink : gStderrSink;
}

MsgResult ShowMessageBox(const std::string& caption, const std::string& text,
                         const std::string& detail, MsgButtons buttons, MsgIcon icon) {
    std::string full = detail.empty() ? text : text + "\r\n\r\n" + detail;
    return CurrentMessageSink().Show(caption.empty() ? kAppTitle : caption, full, buttons, icon);
}

void ShowErrorBox(const std::string& text, const std::string& detail) {
    ShowMessageBox(kAppTitle, text, detail, MsgButtons::Ok, MsgIcon::Error);
}

}  // namespace vl
