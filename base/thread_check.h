// The check that entry points meant for the UI thread are called there.
//
// Such an entry point starts with VL_ASSERT_UI_THREAD(). The thread of the first checked call
// (or of MarkUiThread, called at start-up) becomes the UI thread; a later checked call from any
// other thread is a fault, handed to the failure handler, which by default names the function
// and aborts. Builds with NDEBUG compile the check away: it costs nothing where it counts.
#pragma once

namespace vl {

// Makes the calling thread the UI thread.
void MarkUiThread();
// Whether the caller is the UI thread; with none recorded yet, the caller becomes it.
bool OnUiThread();
// Reports a checked call from another thread to the failure handler.
void UiThreadViolation(const char* function);

// Receives the name of the function called off the UI thread. Returns the handler it replaces;
// null puts the default back.
using UiThreadFailureHandler = void (*)(const char* function);
UiThreadFailureHandler SetUiThreadFailureHandler(UiThreadFailureHandler handler);
// Forgets the UI thread, so that the next checked call records one again (for tests).
void ForgetUiThread();

}  // namespace vl

#ifdef NDEBUG
#define VL_ASSERT_UI_THREAD() ((void)0)
#else
#define VL_ASSERT_UI_THREAD() \
    ((void)(::vl::OnUiThread() || (::vl::UiThreadViolation(__func__), false)))
#endif
