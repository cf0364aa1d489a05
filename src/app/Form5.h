#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "workflows/imageCommand.h"
#include "interaction/toolContext.h"
#include "tracingFeedback.h"
#include "view/view.h"
#include "ports/FileDialogPort.h"
#include "ports/ViewPort.h"
#include "workflows/imageLoader.h"
#include "workflows/programFiles.h"
#include "workflows/vectoriseCommand.h"
#include "trace/settings.h"
#include "document/traceDocument.h"
#include "interaction/traceSession.h"

class ControlPointTable;
class QAction;
class QActionGroup;
class QLabel;
class QProgressBar;
class QRadioButton;
class QRubberBand;
class QScrollBar;
class QStatusBar;
class QTextBrowser;
class QTimer;
class QToolBar;
class DrawingSurface;
class Form2;
class ProgressBarPort;
class StatusLabel;

// The ports that ask the person something. The window builds its own Qt form
// of each one it is not handed; tests hand scripted ones.
struct WindowPorts {
    ports::MessagePort* messages = nullptr;
    ports::InputBoxPort* input = nullptr;
    ports::FileDialogPort* files = nullptr;
    workflows::ImageLoader* images = nullptr;
};

// The main window: builds the widgets, owns the trace, its settings and the
// Qt forms of the ports, and forwards commands, presses and keys to the
// trace. What a command does lives in the trace.
class Form5 : public QMainWindow, private ports::ViewPort, private view::WidgetsPort {
    Q_OBJECT
public:
    using Bar = view::Bar;

    Form5(QSettings& store, workflows::ProgramFiles files, WindowPorts handed = {}, QWidget* parent = nullptr);
    ~Form5() override;

    // The rest of the start once the window is shown: its stored outer size,
    // then the offer to recover an interrupted trace.
    void start();

    // Runs the command of a toolbar key; a key that is none of them does nothing.
    void runToolbarKey(const QString& key);

    // The image command with this file in place of the open dialog's choice.
    void openImageFile(const QString& path);

    const trace::Trace& trace() const { return document_.trace(); }
    trace::TraceDocument& document() { return document_; }
    trace::Settings& settings() { return settings_; }
    trace::TraceSession& session() { return *session_; }
    view::View& view() { return *view_; }
    DrawingSurface& surface() { return *surface_; }
    QString statusText() const;
    Form2* settingsDialog() const { return settingsDialog_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenu();
    void buildEditMenu();
    void buildRasterSnap(QMenu* pointTools);
    // 最近使ったファイル and the trace file's other commands (Form5TraceFile.cpp).
    void buildTraceFileMenu(QMenu* file);
    void addReplacePicture(QMenu* file);
    void showRecentFiles(QMenu* recent);
    void openRecentFile(const QString& path);
    void showRasterSnap();
    void showHistory();
    void buildToolBar();
    void buildModePanel(QToolBar* toolBar);
    void buildView();
    QAction* addCommand(QMenu* menu, const QString& caption, const QString& name, const QString& key);
    void placeWindow();
    void showStoredMode();
    void layoutView();
    void storeWindowPlacement();
    void keepFrameOnScreen();

    // Commands.
    void newTrace();
    void mnuOutput();
    void showSettingsDialog();
    void saveTrace(bool asNew);
    void showTitle();
    void showHelp();
    void showAbout();


    // What the workflows ask of the window.
    void focusMainWindow() override;
    double windowWidthTwips() const override;
    double windowHeightTwips() const override;
    void setCrossPointer(bool cross) override;
    void showTraceMode(int mode) override;
    void lockWindowSize() override;
    void setBusy(bool busy) override;

    // What the view asks of the widgets.
    void placeSurface(double left, double top, int width, int height) override;
    void showScrollBar(Bar bar, const view::ScrollBar& state, bool enabled) override;
    void showRubberBand(view::PixelPoint anchor, view::PixelPoint corner) override;
    void hideRubberBand() override;
    void focusSurface() override;
    void setProbeTimer(bool running) override;
    void setPicture(const QImage& picture) override;
    void drawImageLayer(const QImage& picture, float fitRatio, int zoom) override;
    void showMaxZoom(int maximum) override;

    void connectSurface();
    void connectView();

    // The calibration by control points (Form5Calibration.cpp).
    void buildCalibration(QMenu* pointTools, QMenu* display);

    // What follows the pointer, and the input it carries (Form5Feedback.cpp).
    void buildFeedback(QStatusBar* statusBar);
    void connectPointer();
    QScrollBar* scrollBarWidget(Bar bar) const;

    workflows::ProgramFiles programFiles_;
    QString helpFile_;
    bool frameKnown_ = true;
    trace::Settings settings_;
    trace::TraceDocument document_;

    // Widgets.
    QWidget* viewport_ = nullptr;  // Picture3
    DrawingSurface* surface_ = nullptr;  // Picture2
    QScrollBar* hScroll_ = nullptr;
    QScrollBar* vScroll_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QTimer* probeTimer_ = nullptr;  // Timer2
    QRubberBand* rubberBand_ = nullptr;
    QRadioButton* modeOptions_[4] = {};
    QActionGroup* modeButtons_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* rasterSnapAction_ = nullptr;
    QAction* followAction_ = nullptr;
    QLabel* rasterSnapLabel_ = nullptr;
    ControlPointTable* controlPoints_ = nullptr;
    QAction* gridAction_ = nullptr;
    std::unique_ptr<TracingFeedback> feedback_;
    std::map<QString, QAction*> toolButtons_;
    std::map<QString, std::function<void()>> commands_;
    Form2* settingsDialog_ = nullptr;
    QPointer<QTextBrowser> helpWindow_;

    // Ports: handed in, or the window's own Qt forms.
    std::unique_ptr<ports::MessagePort> ownMessages_;
    std::unique_ptr<ports::InputBoxPort> ownInput_;
    std::unique_ptr<ports::FileDialogPort> ownFiles_;
    std::unique_ptr<StatusLabel> status_;
    std::unique_ptr<ProgressBarPort> progress_;
    ports::MessagePort* messages_ = nullptr;
    ports::InputBoxPort* input_ = nullptr;
    ports::FileDialogPort* files_ = nullptr;
    workflows::ImageLoader* images_ = nullptr;

    // The session reads the view's transform: the view is made first and goes last.
    std::unique_ptr<view::View> view_;
    std::unique_ptr<trace::TraceSession> session_;
    // Every press, move, release and key over the picture goes through it.
    std::unique_ptr<trace::ToolContext> tools_;
    std::unique_ptr<workflows::ImageCommand> imageCommand_;
    std::unique_ptr<workflows::TraceFileCommand> traceFile_;
    std::unique_ptr<workflows::VectoriseCommand> vectorise_;
    bool sizeLocked_ = false;
};
