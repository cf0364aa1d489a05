/*
 * Expected lines of the scale measurement as the shared log records them: "status" lines with the
 * caption, "box" lines with the buttons, the title in brackets and the text, and "input" lines
 * with the title, the prompt and the default in parentheses.
 */
#pragma once

// What the scale measurement shows, as the shared log records it.

#include <string>

const std::string xStatus = "status イメージを実寸化するためＸ方向のスケールを計測します";
const std::string retakeStatus = "status 第１点目を取り直したいときは 'DEL' キーでやり直せます";
const std::string secondXBox = "box OK [Ｘ方向の測定] Ｘ方向の第２点目を指示ください";
const std::string secondXQuestion = "box Yes/No [確認\r\n] 第２点目は正確にポイントできましたか？";
const std::string xInput = "input [スケール設定] 指定された間隔の実寸を入力ください (0)";
const std::string yStatus = "status Ｙ方向の測定を行います　キャンセルするとＹ方向のスケールは"
                            "Ｘ方向と同じに設定されます・・・縦横に誤差がある時に設定";
const std::string yQuestion = "box Yes/No [Y方向の測定\r\n] Y方向に読み込み誤差があるときのみ実行します\r\n"
                              "　キャンセルしますか？\r\n\r\n　　（「いいえ」を選択するとY方向計測を実行します）";
const std::string yMeasureStatus = "status Ｙ方向のスケールを計測します";
const std::string pointQuestion = "box Yes/No [確認\r\n] 第１点目はこれでよいですか？";
const std::string startStatus = "status トレースを始めてください";
