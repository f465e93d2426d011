/*
 * Keeps the exercise boxes and the All box in step in both directions: a toggled box makes SyncAll
 * recount, and a click on All sets every box. Both share syncing_, which stops one direction from
 * setting off the other. A box's index is its exercise's position in ReportExerciseOrder, and
 * lookups rely on that.
 */
#include "results_ui/exercise_choice.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <vector>

#include "results_ui/result_texts.h"
#include "store/result_report.h"

namespace vl {

ExerciseChoice::ExerciseChoice(int activeExercise, QWidget* parent)
    : QGroupBox(rtxt::QText(rtxt::kExercises), parent) {
    auto* layout = new QVBoxLayout(this);
    const std::vector<int> order = ReportExerciseOrder();
    // The order must hold exactly four exercises: more would overrun boxes_, fewer would leave
    // null pointers for SyncAll.
    for (size_t i = 0; i < order.size(); ++i) {
        boxes_[i] = new QCheckBox(rtxt::ExerciseName(order[i]), this);
        boxes_[i]->setObjectName(QString("Exercise%1").arg(order[i]));
        boxes_[i]->setChecked(activeExercise == 0 || activeExercise == order[i]);
        layout->addWidget(boxes_[i]);
        connect(boxes_[i], &QCheckBox::toggled, this, [this] { SyncAll(); });
    }
    all_ = new QCheckBox(rtxt::QText(rtxt::kAll), this);
    all_->setObjectName("AllExercises");
    all_->setTristate(true);
    layout->addWidget(all_);
    connect(all_, &QCheckBox::clicked, this, [this] {
        if (syncing_) return;
        // The mixed state is the boxes' own; a click on All chooses all or none.
        const bool on = all_->checkState() != Qt::Unchecked;
        syncing_ = true;
        // A click moves a tristate box from unchecked to mixed, so mixed counts as on and becomes
        // checked here.
        all_->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        for (QCheckBox* b : boxes_)
            b->setChecked(on);
        syncing_ = false;
    });
    // The boxes were set before their signals were connected, so All needs this first count.
    SyncAll();
}

void ExerciseChoice::SyncAll() {
    if (syncing_) return;
    syncing_ = true;
    int checked = 0;
    for (QCheckBox* b : boxes_)
        checked += b->isChecked() ? 1 : 0;
    all_->setCheckState(checked == 0                    ? Qt::Unchecked
                        : checked == int(boxes_.size()) ? Qt::Checked
                                                        : Qt::PartiallyChecked);
    syncing_ = false;
}

QCheckBox* ExerciseChoice::Box(int exercise) const {
    const std::vector<int> order = ReportExerciseOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == exercise) return boxes_[i];
    return nullptr;
}

uint32_t ExerciseChoice::Bits() const {
    uint32_t bits = 0;
    const std::vector<int> order = ReportExerciseOrder();
    // Exercises 3 and 5 give 4 + 16 = 20.
    for (size_t i = 0; i < order.size(); ++i)
        if (boxes_[i]->isChecked()) bits |= 1u << (order[i] - 1);
    return bits;
}

}  // namespace vl
