#pragma once
// The samples of a trip: contiguous and in file order, either held by the
// trip itself or seen in place in the memory its file was read into.
//
// The reader reads a file into large blocks, where a trip's samples already
// lie one after the other, 32 bytes each. The trip then refers to that run
// and keeps its block alive for as long as it lives, instead of copying
// every byte once more. Reading looks the same either way; anything that
// changes the samples first gives the trip a copy of its own.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace vorn {

template <class Element>
class SampleStore {
  static_assert(std::is_trivially_copyable_v<Element> && alignof(Element) == 1,
                "a sample is its bytes, so that it can be seen where the file's bytes lie");

 public:
  using value_type = Element;
  using size_type = std::size_t;
  using const_iterator = const Element*;
  using iterator = const_iterator;  // reading only; see writable()

  SampleStore() = default;
  SampleStore(std::size_t count, const Element& value) : owned_(count, value) {}
  SampleStore(std::initializer_list<Element> samples) : owned_(samples) {}

  // `count` samples at `first`, in memory that `keeper` keeps alive.
  static SampleStore inPlace(std::shared_ptr<const void> keeper, const Element* first, std::size_t count) {
    SampleStore s;
    s.keeper_ = std::move(keeper);
    s.first_ = first;
    s.count_ = count;
    return s;
  }
  bool isInPlace() const { return keeper_ != nullptr; }
  // Takes `count` more samples in place when they follow right after these
  // in the same memory; false (and nothing changed) otherwise.
  bool extendInPlace(const std::shared_ptr<const void>& keeper, const Element* next, std::size_t count) {
    if (!keeper_ || keeper_ != keeper || first_ + count_ != next) return false;
    count_ += count;
    return true;
  }

  const Element* data() const { return keeper_ ? first_ : owned_.data(); }
  std::size_t size() const { return keeper_ ? count_ : owned_.size(); }
  bool empty() const { return size() == 0; }
  const Element& operator[](std::size_t k) const { return data()[k]; }
  const Element& at(std::size_t k) const {
    if (k >= size()) throw std::out_of_range("sample index out of range");
    return data()[k];
  }
  const Element& front() const { return data()[0]; }
  const Element& back() const { return data()[size() - 1]; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }

  // Changing the samples: the trip's own copy, made first where needed.
  std::span<Element> writable() {
    own();
    return owned_;
  }
  void push_back(const Element& s) {
    own();
    owned_.push_back(s);
  }
  Element& emplace_back() {
    own();
    return owned_.emplace_back();
  }
  void resize(std::size_t n) {
    own(n);
    owned_.resize(n);
  }
  void reserve(std::size_t n) {
    own(n);
    owned_.reserve(n);
  }
  // Room without another allocation; samples in place have none to spare.
  std::size_t capacity() const { return keeper_ ? count_ : owned_.capacity(); }
  void shrink_to_fit() {
    if (!keeper_) owned_.shrink_to_fit();
  }
  void clear() {
    release();
    owned_.clear();
  }
  // Appends `count` cleared samples and returns the first of them, for the
  // caller to fill at once.
  Element* appendToFill(std::size_t count) {
    own(size() + count);
    const std::size_t have = owned_.size();
    owned_.resize(have + count);
    return owned_.data() + have;
  }

  void swap(SampleStore& other) noexcept {
    keeper_.swap(other.keeper_);
    std::swap(first_, other.first_);
    std::swap(count_, other.count_);
    owned_.swap(other.owned_);
  }

 private:
  // Copies samples seen in place into the trip's own storage, with room for
  // at least `capacity` of them.
  void own(std::size_t capacity = 0) {
    if (!keeper_) return;
    Owned copy;
    copy.reserve(std::max(capacity, count_));
    copy.insert(copy.end(), first_, first_ + count_);
    owned_.swap(copy);
    release();
  }
  void release() {
    keeper_.reset();
    first_ = nullptr;
    count_ = 0;
  }

  using Owned = std::vector<Element>;
  std::shared_ptr<const void> keeper_;  // set while the samples are seen in place
  const Element* first_ = nullptr;
  std::size_t count_ = 0;
  Owned owned_;
};

}  // namespace vorn
