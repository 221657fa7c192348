#pragma once
// Switches the C library's number formatting to German (decimal comma) for
// the tests that check the locale forms. The locale is compiled into a
// private folder when the system has none installed.

// True when German number formatting is now in effect.
bool UseGermanNumbers();
// Back to the "C" number formatting.
void RestoreCNumbers();

// Scope guard for the two; Active() tells whether German is in effect.
class GermanNumbers {
public:
    GermanNumbers() : m_active(UseGermanNumbers()) {}
    ~GermanNumbers() { RestoreCNumbers(); }
    bool Active() const { return m_active; }

private:
    bool m_active;
};
