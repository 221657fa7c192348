#pragma once
// What the process prints on its standard error while an object of this
// kind lives: GTK, Pango and GLib print their warnings and criticals there
// and go on, so a window test reads them here. The printing still reaches
// the standard error as it comes, so that a run that dies (a sanitizer's
// report) says all it said. Header only (see realframe.h).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace protest {

class PrintedWarnings {
public:
    PrintedWarnings()
    {
        std::fflush(stderr);
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        m_read = ends[0];
        m_write = ends[1];
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_write, STDERR_FILENO);
        m_reader = std::thread([this] { Read(); });
    }
    ~PrintedWarnings()
    {
        if (!m_reader.joinable())
            return;
        std::fflush(stderr);
        // The last writer of the pipe goes: the reader gets all, then its end.
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_write);
        m_reader.join();
        ::close(m_read);
        ::close(m_saved);
    }
    PrintedWarnings(const PrintedWarnings&) = delete;
    PrintedWarnings& operator=(const PrintedWarnings&) = delete;

    // Everything printed so far: a mark goes through the pipe behind it,
    // and what came before the mark has been read once the mark is.
    std::string Text()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_reader.joinable())
            return m_text;
        std::fflush(stderr);
        const int mark = ++m_marksSent;
        lock.unlock();
        if (::write(STDERR_FILENO, kMark, sizeof kMark - 1) != ssize_t(sizeof kMark - 1))
            return std::string();
        lock.lock();
        m_markSeen.wait(lock, [&] { return m_marksRead >= mark; });
        return m_text;
    }

    // The lines printed so far that tell of text the toolkit refused or
    // could not show: Pango's warnings ("Pango-WARNING **: Invalid UTF-8
    // string passed to ...") and any library's criticals ("Gtk-CRITICAL
    // **: ... assertion 'g_utf8_validate (...)' failed"). Other warnings
    // tell of the test's surroundings (a home folder gone before GTK
    // stored its recent files in it) and are left to the tests of those.
    std::vector<std::string> TextWarnings()
    {
        std::vector<std::string> found;
        std::istringstream lines(Text());
        for (std::string line; std::getline(lines, line);)
            if (line.find("Pango-WARNING") != std::string::npos || line.find("-CRITICAL") != std::string::npos)
                found.push_back(line);
        return found;
    }

private:
    // Written whole into the pipe (it is shorter than the pipe's atomic
    // write), never by anyone else.
    static constexpr char kMark[] = "\x01printed-warnings-mark\x01";

    void Read()
    {
        const std::string mark = kMark;
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_read, buffer, sizeof buffer);
            if (got <= 0)
                break;
            pending.append(buffer, size_t(got));
            std::lock_guard<std::mutex> guard(m_lock);
            for (size_t at; (at = pending.find(mark)) != std::string::npos;) {
                Take(pending.substr(0, at));
                pending.erase(0, at + mark.size());
                ++m_marksRead;
                m_markSeen.notify_all();
            }
            // A mark cut by the read waits for its end.
            const size_t keep = KeptForMark(pending);
            Take(pending.substr(0, pending.size() - keep));
            pending.erase(0, pending.size() - keep);
        }
        std::lock_guard<std::mutex> guard(m_lock);
        Take(pending);
    }

    // How many bytes at the end may be the start of a mark.
    static size_t KeptForMark(const std::string& text)
    {
        const std::string mark = kMark;
        for (size_t length = std::min(text.size(), mark.size() - 1); length > 0; --length)
            if (text.compare(text.size() - length, length, mark, 0, length) == 0)
                return length;
        return 0;
    }

    void Take(const std::string& text)
    {
        if (text.empty())
            return;
        m_text += text;
        if (::write(m_saved, text.data(), text.size()) < 0)
            return;
    }

    int m_read = -1;
    int m_write = -1;
    int m_saved = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_markSeen;
    std::string m_text;
    int m_marksSent = 0;
    int m_marksRead = 0;
};

} // namespace protest
