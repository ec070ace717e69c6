#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace korvane {

class TMidiAlias;
class TMidiAliasList;

// One MIDI Thru connection from an input alias to an output alias. Routes are never freed
// while the router lives; removing one only makes it invalid, so references to it stay valid.
struct TMidiRoute {
  TMidiAlias* InAlias = nullptr;
  TMidiAlias* OutAlias = nullptr;
  int32_t Index = 0;  // number of routes in the list when this one was added

  bool IsValidRoute() const { return InAlias != nullptr && OutAlias != nullptr; }
};

// The router's list of routes; it owns them. Main thread only.
class TMidiRoutes {
 public:
  // Appends a route with those ends; returns its position.
  int Add(TMidiAlias* inAlias, TMidiAlias* outAlias);
  int Count() const { return static_cast<int>(items_.size()); }
  // None for an index out of range.
  TMidiRoute* Route(int index);
  const TMidiRoute* Route(int index) const;
  int IndexOf(const TMidiRoute* route) const;
  // List := the distinct output aliases, in route order, of the valid routes whose input alias
  // resolves to that input entry; empty for a negative index.
  void OutAliasesFor(int32_t portIndex, TMidiAliasList& list) const;

 private:
  std::vector<std::unique_ptr<TMidiRoute>> items_;
};

}  // namespace korvane
