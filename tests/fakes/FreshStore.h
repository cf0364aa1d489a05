#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

// A settings store of its own for each test function: opened by the test
// class's init(), closed by its cleanup().
class FreshStore {
protected:
    void openStore()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        store_ = std::make_unique<QSettings>(dir_->filePath("Quorlinetracker.ini"), QSettings::IniFormat);
    }
    void closeStore()
    {
        store_.reset();
        dir_.reset();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QSettings> store_;
};
