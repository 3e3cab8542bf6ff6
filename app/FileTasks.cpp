/*
 * Implements the task registry and the worker-to-dialog messaging. start copies a task's settings
 * into a TaskRun owned by the new thread, and the worker sets mDone as its last step. cancel moves
 * a task into the retired list, and joinDone joins only those whose mDone is set. Label texts are
 * heap strings: they are freed by the dialog's handler, by dropTaskMessages, or here when a post
 * does not go through.
 */
#include "app/FileTasks.h"

#include <cassert>
#include <cstdio>

#include "app/FileCollect.h"
#include "resources/FileToolIds.h"

bool TaskPosts::post(UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(mMutex);
  // The check and the post happen under one lock, so once close() returns, no further post can get
  // through.
  return mOpen && PostMessageW(mDialog, message, wParam, lParam);
}

void TaskPosts::close() {
  std::lock_guard<std::mutex> lock(mMutex);
  mOpen = false;
}

ComTask& TaskRegistry::at(HWND dialog) {
  std::unique_ptr<ComTask>& slot = mTasks[dialog];
  // operator[] inserts an empty slot, which is filled lazily with a new task.
  if (!slot) slot = std::make_unique<ComTask>(dialog);
  return *slot;
}

ComTask& TaskRegistry::fresh(HWND dialog) {
  cancel(dialog);
  return at(dialog);
}

void TaskRegistry::start(HWND dialog, TaskWorker worker) {
  // Reaps finished retired workers before a new thread is added.
  joinDone();
  ComTask& task = at(dialog);
  task.mCancel.store(0);
  if (task.mThread.joinable()) task.mThread.join();
  task.mDone.store(false);
  TaskRun run;
  run.posts = &task.mPosts;
  run.cancel = &task.mCancel;
  run.byLines = task.mByLines;
  run.count = task.mCount;
  run.header = task.mHeader;
  run.headerLines = task.mHeaderLines;
  run.output = task.mOutput;
  // The worker gets copies of the settings, so dialog edits made during the run do not reach it.
  run.inputs = task.mInputs;
  // done points into the task, which mTasks or mRetired keeps alive until this thread is joined.
  task.mThread = std::thread([worker, run = std::move(run), done = &task.mDone] {
    worker(run);
    done->store(true);
  });
}

void TaskRegistry::cancel(HWND dialog) {
  auto it = mTasks.find(dialog);
  if (it != mTasks.end()) {
    // The task is moved out before erase. A task whose thread is not joinable is destroyed when
    // this scope ends.
    std::unique_ptr<ComTask> task = std::move(it->second);
    mTasks.erase(it);
    task->mCancel.store(1);
    task->mPosts.close();
    if (task->mThread.joinable()) mRetired.push_back(std::move(task));
  }
  joinDone();
}

void TaskRegistry::joinDone() {
  std::erase_if(mRetired, [](const std::unique_ptr<ComTask>& task) {
    if (!task->mDone.load()) return false;
    task->mThread.join();  // the worker has returned: only its thread's end is waited for
    return true;
  });
}

void TaskRegistry::cancelAll() {
  while (!mTasks.empty()) cancel(mTasks.begin()->first);
  // At exit, every retired worker is waited for, whether or not it has finished.
  for (const std::unique_ptr<ComTask>& task : mRetired) task->mThread.join();
  mRetired.clear();
}

void postLabel(const TaskRun& run, int id, std::u16string text) {
  auto* copy = new std::u16string(std::move(text));
  // On a successful post the message owns the string; otherwise it is freed here.
  if (!run.posts->post(WM_FILETASK_LABEL, WPARAM(id), reinterpret_cast<LPARAM>(copy))) delete copy;
}

void postRepaint(const TaskRun& run) { run.posts->post(WM_FILETASK_REPAINT, 0, 0); }

void postEnded(const TaskRun& run) { run.posts->post(WM_FILETASK_ENDED, 0, 0); }

bool allInputsOpen(const TaskRun& run) {
  for (const std::u16string& input : run.inputs) {
    if (run.cancelled()) return false;
    if (!opensForReading(input)) {
      postLabel(run, IDC_FILES_CURRENT, u"打开文件出错：" + input);
      postEnded(run);
      return false;
    }
  }
  return true;
}

void postInputStart(const TaskRun& run, size_t i) {
  const size_t n = run.inputs.size();
  postLabel(run, IDC_FILES_CURRENT, u"正在处理：" + run.inputs[i]);
  // Before input i of n, the progress shows i/n without a sign; input 1 of 4 gives 25.00.
  postLabel(run, IDC_FILES_PROGRESS, progressText(100.0 * double(i) / double(n), false));
  postRepaint(run);
}

FractionProgress inputProgress(const TaskRun& run, size_t i) {
  const size_t n = run.inputs.size();
  // run lives in the worker's thread lambda, so the reference outlives every call. With i 1, n 4,
  // p 0.5, the text is 37.50%.
  return [&run, i, n](double p) {
    if (!run.cancelled())
      postLabel(run, IDC_FILES_PROGRESS, progressText(100.0 * (double(i) + p) / double(n), true));
  };
}

bool handleTaskMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_FILETASK_LABEL: {
      // The text is freed once the label has been set.
      std::unique_ptr<std::u16string> text(reinterpret_cast<std::u16string*>(lParam));
      SetDlgItemTextW(dialog, int(wParam), text->c_str());
      return true;
    }
    case WM_FILETASK_REPAINT: InvalidateRect(dialog, nullptr, FALSE); return true;
    case WM_FILETASK_ENDED:
      InvalidateRect(dialog, nullptr, FALSE);
      EnableWindow(GetDlgItem(dialog, IDABORT), TRUE);
      return true;
  }
  return false;
}

void dropTaskMessages(HWND dialog) {
  MSG msg;
  // The three message ids are consecutive, so one range covers them all; only label messages carry
  // a string.
  while (PeekMessageW(&msg, dialog, WM_FILETASK_LABEL, WM_FILETASK_ENDED, PM_REMOVE))
    if (msg.message == WM_FILETASK_LABEL) delete reinterpret_cast<std::u16string*>(msg.lParam);
}

std::u16string progressText(double percent, bool withSign) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, withSign ? "%.2f%%" : "%.2f", percent);
  std::u16string text = u"处理进度：";
  // snprintf writes only ASCII digits, '.', '-' and '%', so widening each char is exact.
  for (const char* p = buffer; *p; ++p) text.push_back(char16_t(*p));
  return text;
}

TaskRegistry gMergeTasks;
TaskRegistry gSplitTasks;
