/*
 * Turns the program's arguments into a `CommandLine`, supplies the help text and runs a windowless
 * DXF export. `readCommandLine` walks the arguments once: help returns at once, options that take
 * a value consume the next argument, and everything else is gathered as a file. Once the loop
 * ends, the combination is checked: at most one file, a file whenever exporting, and a DXF form
 * only with an export. `exportFromCommandLine` hands file, output path and form to the export
 * workflow and prints its reason on standard error when it fails.
 */
#include "commandLine.h"

#include <cstdio>

#include "workflows/exportCommand.h"

namespace {

void printError(const QString& text)
{
    // E.g. "a\r\nb" is written as "quorline: a\nb\n" in the local 8-bit encoding.
    const QByteArray line = "quorline: " + QString(text).replace("\r\n", "\n").toLocal8Bit() + "\n";
    std::fputs(line.constData(), stderr);
}

}  // namespace

CommandLine readCommandLine(const QStringList& arguments)
{
    CommandLine command;
    QStringList files;
    bool exporting = false;
    // Marks the command as wrong with its reason and returns it, so each check can end parsing
    // with `return wrong(...)`.
    auto wrong = [&command](const QString& why) {
        command.run = CommandLine::Run::Wrong;
        command.whatIsWrong = why;
        return command;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // True when another argument follows, which value-taking options consume with `++i`.
        const bool hasValue = i + 1 < arguments.size();
        // Help wins only if reached before an error: "-h --bogus" gives Help, "--bogus -h" gives
        // Wrong.
        if (argument == "-h" || argument == "--help") {
            command.run = CommandLine::Run::Help;
            return command;
        }
        if (argument == "--export-dxf") {
            if (!hasValue)
                return wrong("--export-dxf のあとに出力する DXF ファイルを指定してください。");
            exporting = true;
            // A repeated `--export-dxf` keeps the last path.
            command.dxfPath = arguments.at(++i);
        } else if (argument == "--dxf-form") {
            // With nothing after it, the form is an empty string and is refused below. A following
            // argument is always taken as the value, even one starting with '-'.
            const QString form = hasValue ? arguments.at(++i) : QString();
            if (form == "exact")
                command.dxfForm = trace::DxfForm::Exact;
            else if (form == "r12")
                command.dxfForm = trace::DxfForm::Standard;
            else
                return wrong("--dxf-form には exact か r12 を指定してください。");
        } else if (argument.startsWith('-') && argument.size() > 1) {
            return wrong("知らないオプションです：" + argument);
        } else {
            files << argument;
        }
    }
    if (files.size() > 1)
        return wrong("ファイルは一つだけ指定してください。");
    // Empty when no file was given.
    command.file = files.value(0);
    if (exporting && command.file.isEmpty())
        return wrong("出力するトレースファイル (*.quorline) を指定してください。");
    // A form given without `--export-dxf` is refused.
    if (!exporting && command.dxfForm)
        return wrong("--dxf-form は --export-dxf と一緒に指定してください。");
    command.run = exporting ? CommandLine::Run::ExportDxf : CommandLine::Run::Window;
    return command;
}

QString commandLineHelp()
{
    return QStringLiteral(
        "使い方: quorline [ファイル]\n"
        "        quorline --export-dxf 出力.dxf [--dxf-form exact|r12] トレース.quorline\n"
        "\n"
        "  ファイル                 開くイメージ、またはトレースファイル (*.quorline)\n"
        "  --export-dxf 出力.dxf    ウィンドウを開かずに、トレースファイルの要素を DXF ファイルに出力します\n"
        "  --dxf-form exact|r12     DXF の形式: exact は従来形式、r12 は標準形式 (R12)。\n"
        "                           省略するとトレースファイルを保存したときの形式です\n"
        "  -h, --help               この説明を表示します\n"
        "\n"
        "終了コード: 0 成功、1 出力できなかった、2 コマンドラインの誤り\n");
}

int exportFromCommandLine(const CommandLine& command)
{
    QString error;
    // Returns 0 only when `exportTraceFile` succeeds; otherwise its error text is printed.
    if (workflows::exportTraceFile(command.file, command.dxfPath, command.dxfForm, error))
        return 0;
    printError(error);
    return 1;
}
