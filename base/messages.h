// Reporting to the user. The models report failures through this interface; the windows
// implement it with message boxes, the command-line tool and the tests with their own sinks.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vl {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MsgResult { Ok, Cancel, Yes, No, Retry };
enum class MsgIcon { None, Information, Warning, Error, Question };

// The program's title: the caption of message boxes without a caption of their own.
extern const char* const kAppTitle;

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // caption and text as shown; detail already joined to text by the caller.
    virtual MsgResult Show(const std::string& caption, const std::string& text, MsgButtons buttons,
                           MsgIcon icon) = 0;
};

// Prints to stderr and answers the cautious choice (Cancel, No, or Ok when that is all).
class StderrMessageSink : public MessageSink {
  public:
    MsgResult Show(const std::string& caption, const std::string& text, MsgButtons buttons,
                   MsgIcon icon) override;
};

// Records every message and answers from a script (tests).
class RecordingMessageSink : public MessageSink {
  public:
    struct Entry {
        std::string caption, text;
        MsgButtons buttons;
        MsgIcon icon;
    };
    std::vector<Entry> entries;
    // Answers in order; when exhausted, the cautious choice as StderrMessageSink gives it.
    std::vector<MsgResult> answers;

    MsgResult Show(const std::string& caption, const std::string& text, MsgButtons buttons,
                   MsgIcon icon) override;
};

// Installs the sink used by ShowMessageBox/ShowErrorBox; nullptr restores the stderr sink.
void SetMessageSink(MessageSink* sink);
MessageSink& CurrentMessageSink();

// Joins text and detail with a blank line (when the detail is not empty). An empty caption
// is the program's title.
MsgResult ShowMessageBox(const std::string& caption, const std::string& text,
                         const std::string& detail, MsgButtons buttons,
                         MsgIcon icon = MsgIcon::Information);
// The program's title as caption, an OK button, the error icon.
void ShowErrorBox(const std::string& text, const std::string& detail = {});

// The cautious answer for a set of buttons.
MsgResult CautiousAnswer(MsgButtons buttons);

}  // namespace vl
