#include "ui/rhythm_page_slot.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vl {

RhythmPlaceholderPage::RhythmPlaceholderPage(QWidget* parent) : QWidget(parent) {
    setObjectName("RhythmPlaceholderPage");
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel("The rhythm options are not available in this version.", this);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
}

void RhythmPlaceholderPage::LoadPage(const tExSetupV5&, int) {}

void RhythmPlaceholderPage::SavePage(tExSetupV5&) const {}

std::unique_ptr<RhythmPageSlot> MakeRhythmPage(QWidget* parent) {
    // The one line to change when the rhythm page comes: RhythmPageAdapter<TRytmeOps>.
    return std::make_unique<RhythmPageAdapter<RhythmPlaceholderPage>>(parent);
}

}  // namespace vl
