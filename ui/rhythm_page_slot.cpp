/*
 * Binds the setup window's page slot to its page class TRytmeOps.
 */
#include "ui/rhythm_page_slot.h"

#include "ui/rhythm_page.h"

namespace vl {

std::unique_ptr<RhythmPageSlot> MakeRhythmPage(QWidget* parent) {
    return std::make_unique<RhythmPageAdapter<TRytmeOps>>(parent);
}

}  // namespace vl
