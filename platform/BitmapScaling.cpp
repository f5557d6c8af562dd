// Area averaging in two directions: each new column (row) covers a span of
// m / n source columns (rows), and a source column counts with the part of
// it that falls in that span. Spans are measured in units of 1/n of a
// source pixel, so every weight is a whole number. Source rows are read
// once, each folded into the (at most two) new rows it falls in.

#include "platform/BitmapScaling.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

struct Share {
    int source;
    int64_t weight;
};

// For each of the n new positions, the source positions it covers and how
// much of each; every new position's weights add up to m.
std::vector<std::vector<Share>> sharesOf(int m, int n) {
    std::vector<std::vector<Share>> shares(n);
    for (int i = 0; i < n; ++i) {
        int64_t begin = int64_t(i) * m; // in units of 1/n source pixel
        int64_t end = begin + m;
        for (int64_t s = begin / n; s * n < end; ++s) {
            int64_t overlap = std::min(end, (s + 1) * n) - std::max(begin, s * n);
            if (overlap > 0)
                shares[i].push_back({static_cast<int>(s), overlap});
        }
    }
    return shares;
}

std::pair<int, int> fittedSize(int width, int height, int maxWidth, int maxHeight) {
    if (int64_t(width) * maxHeight >= int64_t(height) * maxWidth) {
        int fitted =
            static_cast<int>((int64_t(height) * maxWidth * 2 + width) / (2 * int64_t(width)));
        return {maxWidth, std::clamp(fitted, 1, maxHeight)};
    }
    int fitted =
        static_cast<int>((int64_t(width) * maxHeight * 2 + height) / (2 * int64_t(height)));
    return {std::clamp(fitted, 1, maxWidth), maxHeight};
}

} // namespace

Bitmap scaleToFit(Bitmap bitmap, int maxWidth, int maxHeight) {
    if (!bitmap.isValid() || maxWidth <= 0 || maxHeight <= 0 ||
        (bitmap.width <= maxWidth && bitmap.height <= maxHeight))
        return bitmap;
    auto [width, height] = fittedSize(bitmap.width, bitmap.height, maxWidth, maxHeight);
    auto columns = sharesOf(bitmap.width, width);
    auto rows = sharesOf(bitmap.height, height);

    // Sums of alpha-weighted colour and of alpha for every new pixel.
    std::vector<double> sums(size_t(width) * height * 4, 0.0);
    std::vector<double> rowSums(size_t(width) * 4);
    std::vector<std::vector<std::pair<int, int64_t>>> rowsOfSource(bitmap.height);
    for (int y = 0; y < height; ++y) {
        for (const auto& share : rows[y])
            rowsOfSource[share.source].push_back({y, share.weight});
    }
    for (int sy = 0; sy < bitmap.height; ++sy) {
        const uint8_t* sourceRow = bitmap.rgba.data() + size_t(sy) * bitmap.width * 4;
        std::fill(rowSums.begin(), rowSums.end(), 0.0);
        for (int x = 0; x < width; ++x) {
            double* sum = &rowSums[size_t(x) * 4];
            for (const auto& share : columns[x]) {
                const uint8_t* pixel = sourceRow + size_t(share.source) * 4;
                double alphaWeight = double(pixel[3]) * double(share.weight);
                for (int c = 0; c < 3; ++c)
                    sum[c] += pixel[c] * alphaWeight;
                sum[3] += alphaWeight;
            }
        }
        for (auto [y, weight] : rowsOfSource[sy]) {
            double* target = &sums[size_t(y) * width * 4];
            for (size_t i = 0; i < rowSums.size(); ++i)
                target[i] += rowSums[i] * double(weight);
        }
    }

    Bitmap scaled{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    double totalWeight = double(bitmap.width) * double(bitmap.height);
    for (size_t pixel = 0; pixel < size_t(width) * height; ++pixel) {
        const double* sum = &sums[pixel * 4];
        uint8_t* out = &scaled.rgba[pixel * 4];
        for (int c = 0; c < 3; ++c)
            out[c] = sum[3] > 0
                         ? static_cast<uint8_t>(std::clamp(sum[c] / sum[3] + 0.5, 0.0, 255.0))
                         : 0;
        out[3] = static_cast<uint8_t>(std::clamp(sum[3] / totalWeight + 0.5, 0.0, 255.0));
    }
    return scaled;
}

} // namespace platform
