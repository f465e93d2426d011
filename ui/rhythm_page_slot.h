// The rhythm options page of rhythm reading as the setup window embeds it. The window talks to
// the page through RhythmPageSlot only; MakeRhythmPage chooses the page class.
#pragma once

#include <QWidget>
#include <memory>

#include "setup/setup_record.h"

namespace vl {

class RhythmPageSlot {
  public:
    virtual ~RhythmPageSlot() = default;
    virtual QWidget* Widget() = 0;
    virtual void LoadPage(const tExSetupV5& setup, int exercise) = 0;
    virtual void SavePage(tExSetupV5& setup) const = 0;
};

// Any page class with the rhythm page's interface: a QWidget made with its parent,
// LoadPage(setup, exercise) and SavePage(setup).
template <typename Page>
class RhythmPageAdapter : public RhythmPageSlot {
  public:
    explicit RhythmPageAdapter(QWidget* parent) : page_(new Page(parent)) {}
    QWidget* Widget() override { return page_; }
    void LoadPage(const tExSetupV5& setup, int exercise) override {
        page_->LoadPage(setup, exercise);
    }
    void SavePage(tExSetupV5& setup) const override { page_->SavePage(setup); }

  private:
    Page* page_;  // owned by its parent widget
};

// The rhythm options page (TRytmeOps) the setup window shows for exercise 5.
std::unique_ptr<RhythmPageSlot> MakeRhythmPage(QWidget* parent);

}  // namespace vl
