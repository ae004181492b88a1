#pragma once

#include <cstddef>
#include <vector>

namespace DSP {

// Coefficients and states of a set of trapezoidal state-variable band sections, tuned by
// centre frequency and Q or bandwidth. The owner runs the sections itself. Sized at
// construction; the setters allocate nothing and are real-time safe. One thread at a time.
class SvfBandBank {
public:
    struct Section {
        double g = 0.0;      // tan(pi f / fs)
        double g2 = 0.0;     // 2g
        double gPlusK = 0.0; // g + 1/Q
        double h = 0.0;      // 1 / (1 + g/Q + g^2)
        double s1 = 0.0;
        double s2 = 0.0;
    };

    SvfBandBank(double sampleRate, int sectionCount);

    int GetSectionCount() const { return int(sections_.size()); }
    Section& GetSection(int index) { return sections_[std::size_t(index)]; }
    const Section& GetSection(int index) const { return sections_[std::size_t(index)]; }
    double GetTwoPiOverRate() const { return twoPiOverRate_; }
    int GetMode() const { return mode_; }

    // Both ignore an index outside the bank; the frequency is held below half the rate.
    void SetSection(int index, double frequency, double q);
    void SetBand(int index, double centre, double bandwidth);

    // The Q of a band of that bandwidth (Hz) around centre (Hz), warped for w = 2 pi / fs;
    // never below 0.01.
    static double BandwidthToQ(double centre, double bandwidth, double w);

private:
    double ClampFrequency(double frequency) const;

    double sampleRate_;
    double twoPiOverRate_;
    std::vector<Section> sections_;
    int mode_ = 3;
};

} // namespace DSP
