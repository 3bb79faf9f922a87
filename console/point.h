#pragma once
#include <cstdint>

// A square, a step, a direction or a cell: x grows to the right, y upward.
struct Point {
    int32_t x = 0, y = 0;
};

constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
constexpr Point& operator+=(Point& a, Point b) {
    a.x += b.x;
    a.y += b.y;
    return a;
}
constexpr bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Point a, Point b) { return !(a == b); }
constexpr int32_t dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
