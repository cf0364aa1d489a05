// The edit menu: undo and redo of the trace's edits, named after them.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

#include "Form5.h"

// Undo and redo name the edit they take back or make again.
void Form5::buildEditMenu()
{
    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&U)"));
    edit->setObjectName("mnuUndoRedo");
    undoAction_ = edit->addAction(QString());
    undoAction_->setObjectName("mnuUndo");
    undoAction_->setShortcut(QKeySequence::Undo);
    redoAction_ = edit->addAction(QString());
    redoAction_->setObjectName("mnuRedo");
    redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // With window context the shortcuts work from any widget in the main window, not only from the
    // menu.
    for (QAction* action : {undoAction_, redoAction_})
        action->setShortcutContext(Qt::WindowShortcut);
    connect(undoAction_, &QAction::triggered, this, [this] { session_->undo(); });
    connect(redoAction_, &QAction::triggered, this, [this] { session_->redo(); });
    QUndoStack& stack = document_.undoStack();
    // Moving through the stack and reaching or leaving its clean state both re-caption the two
    // actions.
    connect(&stack, &QUndoStack::indexChanged, this, &Form5::showHistory);
    connect(&stack, &QUndoStack::cleanChanged, this, &Form5::showHistory);
    // The actions are made with empty text, so this call gives them their first captions and
    // enabled state.
    showHistory();
}

void Form5::showHistory()
{
    const QUndoStack& stack = document_.undoStack();
    auto caption = [](const QString& command, bool can, const QString& edit) {
        // When the step is possible, the caption reads, for example, "元に戻す: " followed by the
        // stack's text for the edit. Otherwise it is the bare command name, and the action is
        // disabled.
        return can ? command + QStringLiteral(": ") + edit : command;
    };
    undoAction_->setText(caption(QStringLiteral("元に戻す"), stack.canUndo(), stack.undoText()));
    undoAction_->setEnabled(stack.canUndo());
    redoAction_->setText(caption(QStringLiteral("やり直し"), stack.canRedo(), stack.redoText()));
    redoAction_->setEnabled(stack.canRedo());
}
