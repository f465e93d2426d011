// The help of the program: where its pages are for the user's language, F1 in the windows and
// the Help menu's web pages.
//
// The web pages are named per computer, in the system or the user's INI file (the system's
// first), as http or https addresses:
//   [5.0]
//   Web\ProductPage=...   Web\CheckUpdates=...   Web\Support=...   Web\Suggest=...
// None is built in; an item without an address is hidden.
#include <QAction>

#include "ui/help_window.h"
#include "ui/program_parts.h"

namespace vl {

namespace {

const char* WebKey(MainCommand command) {
    switch (command) {
        case MainCommand::ProductPage:
            return "5.0/Web/ProductPage";
        case MainCommand::CheckUpdates:
            return "5.0/Web/CheckUpdates";
        case MainCommand::Support:
            return "5.0/Web/Support";
        case MainCommand::Suggest:
            return "5.0/Web/Suggest";
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<QUrl> Program::WebPage(MainCommand command) const {
    const char* key = WebKey(command);
    if (!key) return std::nullopt;
    std::optional<std::string> value = registry_.SystemValue(key);
    if (!value || value->empty()) value = registry_.UserValue(key);
    if (!value || value->empty()) return std::nullopt;
    // Only web addresses: a value naming a file or another scheme would let the INI file have
    // the desktop run something.
    const QUrl url(QString::fromStdString(*value), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") ||
        url.host().isEmpty())
        return std::nullopt;
    return url;
}

void Program::WireHelp() {
    SetHelpFolderSource(
        [this] { return HelpFolderFor(folders_.help, settings_.record.Language()); });
    SetHelpShortcutSource([this] { return ShortcutRows(main_.get()); });

    // F1: the page of the control in front when it has one, else that of the exercise.
    auto topicHere = [this] { return ExerciseHelpTopic(kernel_->ActiveExercise()); };
    QObject::connect(window_->Action(ActionId::Action_HelpContext), &QAction::triggered,
                     main_.get(), [this, topicHere] {
                         ShowHelpTopic(main_.get(),
                                       HelpTopicOf(QApplication::focusWidget(), topicHere()));
                     });
    // Dialogs without a help action of their own.
    InstallHelpKey(&app_, topicHere);

    for (auto [name, command] : {std::pair{"Menub_VirandoleProductSuite", MainCommand::ProductPage},
                                 std::pair{"Menub_CheckUpdates", MainCommand::CheckUpdates},
                                 std::pair{"Menub_Support", MainCommand::Support},
                                 std::pair{"Menub_Suggest", MainCommand::Suggest}})
        if (QAction* item = main_->findChild<QAction*>(name))
            item->setVisible(WebPage(command).has_value());
}

}  // namespace vl
