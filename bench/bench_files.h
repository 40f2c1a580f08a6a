// The INI files the write and save benchmarks time: a 100-button bar, written and then settled.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/stat.h>
#include <time.h>

namespace bench {

inline const char* const kActionKeys[] = {"Left",       "Right",       "Middle",
                                          "Shift-Left", "Shift-Right", "Shift-Middle",
                                          "Alt-Left",   "Alt-Right",   "Alt-Middle"};

// 100 buttons with all nine actions each, and a picture line each when withIcons.
inline QByteArray HundredButtonIni(bool withIcons) {
    QByteArray text = "[Options]\r\nNum_Buttons=100\r\nLocation=1\r\nUse_HotKey=NO\r\n";
    for (int b = 0; b < 100; ++b) {
        text += "[Button_" + QByteArray::number(b).rightJustified(2, '0') + "]\r\n";
        if (withIcons)
            text += "Icon=/usr/share/icons/tool" + QByteArray::number(b) + ".png,0\r\n";
        for (const char* key : kActionKeys)
            text += QByteArray(key) + "=Prog " + QByteArray::number(b) + ",prog --n " +
                    QByteArray::number(b) + ",/tmp,NORMAL\r\n";
    }
    return text;
}

inline void PutFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A write waits for a file that another program changed a moment ago to settle; a bar's INI was
// mostly changed long before it is written again, so the timing starts on a settled file.
inline void SettleFile(const QString& path) {
    for (;;) {
        struct stat st {};
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 ||
            (now.tv_sec - st.st_ctim.tv_sec) * 1000000000LL + (now.tv_nsec - st.st_ctim.tv_nsec) >
                50000000LL)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace bench
