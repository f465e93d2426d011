// The text of the exercise menu's information board: the welcome text wrapped into lines and
// scrolled upwards a pixel at a time, and the hover descriptions. No widgets here.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vl {

// Width of a text in pixels in the board's font.
using TextMeasure = std::function<int(const std::string&)>;

// Wraps a paragraph word by word into lines no wider than `width`; "<br>" forces a new line.
// A single word wider than the line stands on a line of its own.
std::vector<std::string> WrapParagraph(const std::string& text, int width,
                                       const TextMeasure& measure);

struct WelcomeText {
    std::vector<std::string> lines;
    int lastIntroLine = -1;  // the line where paragraph 8 starts (-1: there is none)
};

// The heading, then each non-empty paragraph (up to ten) after an empty line.
WelcomeText BuildWelcomeText(const std::string& heading, const std::vector<std::string>& paragraphs,
                             int width, const TextMeasure& measure);

// The scrolling of the board: every tick the text moves up a pixel; after a whole line the
// next line becomes the first one. The scroll ends when the first line reaches the last line of
// the intro.
struct BoardScroll {
    int firstLine = 0;
    int lineOffset = 0;  // pixels of the first line from the top
    int lineHeight = 10;
    int lastIntroLine = 0;
    bool running = false;

    // Starts at two thirds of the board's height.
    void Start(int boardHeight, int lastIntro, int height);
    // One tick; returns whether the scroll goes on.
    bool Tick();
    bool IntroOver() const { return !running && firstLine >= lastIntroLine; }
};

}  // namespace vl
